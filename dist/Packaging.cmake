# The Debian package that `make package` (cpack -G DEB) builds from the install rules in dist/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Glyphweave team")
set(CPACK_PACKAGE_CONTACT "Glyphweave team <team@glyphweave.example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Glyphweave team <team@glyphweave.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into text art")
set(CPACK_PACKAGE_DESCRIPTION
    "Glyphweave loads a picture in a window and writes it as text
art: one character for every pixel of the picture, optionally shrunk, each
the character whose ink coverage in a fixed-pitch font is nearest to the
pixel's grey level, optionally in the pixel's colour. Finer tones and a
shape mode, whose strokes follow the picture's lines and edges, are options.
.
The art can be copied with its colours, saved as text, or exported as a PNG
image, an SVG picture, an HTML page or terminal colours; a long export runs
beside the window, with its progress shown, and can be stopped.
.
glyphweave-cli does the same conversion from a terminal, from BMP, JPEG,
PNG and WebP pictures or standard input, into plain text (UTF-8 or
Windows-1252), terminal colours, an HTML page, a PNG image or an SVG
picture of the art; in a terminal it fits the whole picture on the screen.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages are found by dpkg-shlibdeps. It cannot see what is loaded by
# name: the font, and Qt's platform plugin, without which the window cannot open at all
# (libqt6gui6 only recommends it, and apt --no-install-recommends leaves it out). The text
# pane's face is Liberation Mono 1.07, loaded from the file fonts-liberation installs
# (fonts-liberation2 holds version 2, whose other ink would change the art).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation (>= 1:1.07), qt6-qpa-plugins")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
