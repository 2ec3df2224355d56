// The five option values, read at the moment the conversion needs each of them.
#pragma once

#include <string>

namespace gw {

class OptionReader {
 public:
  virtual ~OptionReader() = default;
  virtual std::string AvailableCharacters() const = 0;  // Windows-1252 bytes
  virtual bool Colour() const = 0;
  virtual int HorizontalShrink() const = 0;  // whole percent
  virtual int VerticalShrink() const = 0;    // whole percent
  virtual int Contrast() const = 0;          // whole percent
  // Light text on a dark background: the character for grey level g is the one chosen for
  // 255 - g, after the contrast; the draws and the colours stay as they are. Only the
  // command-line tool offers it.
  virtual bool Invert() const { return false; }
};

}  // namespace gw
