// The main window's commands on files and the conversion: loading by extension, the picture
// dialog, Save Text's bytes and its failures, dropping a file, and a whole coloured run.
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <csignal>

#include "TestSupport.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/PictureDialog.h"
#include "app/PictureImage.h"
#include "app/TextPane.h"
#include "convert/ColourPass.h"
#include "convert/Settings.h"
#include "options/OptionsForm.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"
#include "widgets/ScrollBox.h"

using namespace gw;

namespace {

const QString kCorpus = QString::fromStdString(test::CorpusDir());
// Small pictures kept in the repository.
const QString kSource = GLYPHWEAVE_SOURCE_DIR;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

// How a test stops a long export.
enum class StopBy { kEscape, kEscapeAfterMenu, kSecondExport };

class MainFormFilesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  std::unique_ptr<TForms> forms;
  TMainForm* form = nullptr;

  QString Path(const QString& name) const { return dir.filePath(name); }

  // A 3 x 2 picture converted with only the pound sign available: "£££" twice.
  void ConvertThreeByTwo() {
    test::WriteBmp24(Path("3x2.bmp"), 3, 2, [](int x, int y) {
      return std::array<std::uint8_t, 3>{std::uint8_t(40 * x), std::uint8_t(90 * y), 200};
    });
    form->LoadPicture(Path("3x2.bmp"));
    OptionsForm->SetAvailableCharacters("\xA3");
    OptionsForm->CheckBox1->setChecked(true);
    QVERIFY(!test::ConvertAndWait(form).shown);
  }

  // Runs the menu command with the file name the user would choose, and reads any error box.
  test::BoxReader Run(QAction* command, std::function<std::optional<QString>()>& asker, std::optional<QString> name) {
    asker = [name] { return name; };
    const test::BoxReader box = test::ReadBox([command] { command->trigger(); });
    asker = nullptr;
    return box;
  }

  // Export with the choice the user would make, waited for to its end, reading any error box
  // shown meanwhile (an export's error comes when it ends).
  test::BoxReader ExportAndWait(const TMainForm::ExportChoice& choice) {
    form->AskExportFile = [choice] { return std::optional<TMainForm::ExportChoice>(choice); };
    struct Exports {
      TMainForm* form;
      bool Converting() const { return form->Exporting(); }
    } exports{form};
    const test::BoxReader box = test::RunAndWait(&exports, [this] { form->Export1->trigger(); });
    form->AskExportFile = nullptr;
    return box;
  }

  // Art of `columns` x `lines` cells in the pane, as a PNG of that many cells.
  void PaneArt(int columns, int lines) {
    form->RichEdit1->Clear();
    const std::string line(std::size_t(columns), '@');
    for (int y = 0; y < lines; ++y) form->RichEdit1->AppendLine(line);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    forms = std::make_unique<TForms>();
    form = MainForm;
    QVERIFY(QTest::qWaitForWindowExposed(form));
  }

  void init() {
    OptionsForm->SetAvailableCharacters(kDefaultAvailableCharacters);
    OptionsForm->CheckBox1->setChecked(false);
  }

  void savedTextIsWindows1252WithCrLfAfterEveryLine() {
    ConvertThreeByTwo();
    const test::BoxReader box = Run(form->SaveText1, form->AskTextFile, Path("art.rtf"));
    QVERIFY(!box.shown);
    // Colours stay behind; whatever the extension, the file is plain text.
    QCOMPARE(ReadAll(Path("art.rtf")), QByteArray("\xA3\xA3\xA3\r\n\xA3\xA3\xA3\r\n"));
  }

  void saveDialogAddsTheExtensionReplacesWithoutAskingAndRemembersTheName() {
    ConvertThreeByTwo();
    WriteAll(Path("typed.txt"), "an older and much longer text");
    QStringList filters;
    QString suffix;
    bool confirms = true;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      filters = dialog->nameFilters();
      suffix = dialog->defaultSuffix();
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      dialog->selectFile(Path("typed"));
      static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    form->SaveText1->trigger();
    QCOMPARE(filters, QStringList{"Text File (*.txt)"});
    QCOMPARE(suffix, QString("txt"));
    QVERIFY(!confirms);
    QCOMPARE(ReadAll(Path("typed.txt")).size(), 10);

    QString offered;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      offered = dialog->selectedFiles().value(0);
      dialog->reject();
    });
    form->SaveText1->trigger();
    QCOMPARE(offered, Path("typed.txt"));
  }

  void emptyPaneSavesNothing() {
    form->RichEdit1->Clear();
    Run(form->SaveText1, form->AskTextFile, Path("empty.txt"));
    QCOMPARE(ReadAll(Path("empty.txt")), QByteArray());
  }

  void failedWriteKeepsTheOldFile() {
    ConvertThreeByTwo();
    WriteAll(Path("keep.txt"), "the good old text");
    // The file size limit makes the disk refuse the fifth byte, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &tight);
    const test::BoxReader box = Run(form->SaveText1, form->AskTextFile, Path("keep.txt"));
    setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(box.text, QString("Failed to Save Stream."));
    QCOMPARE(ReadAll(Path("keep.txt")), QByteArray("the good old text"));
    QCOMPARE(QDir(dir.path()).entryList(QStringList{"*keep*"}, QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
  }

  void fileThatCannotBeCreatedIsReported() {
    const QString path = Path("no-such-folder/out.txt");
    const test::BoxReader box = Run(form->SaveText1, form->AskTextFile, path);
    QCOMPARE(box.title, QString("Glyphweave"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QString("Cannot create file \"%1\". No such file or directory.").arg(path));
  }

  void loadingGoesByTheExtension_data() {
    QTest::addColumn<QString>("source");  // corpus file, or empty for a file of 0 bytes
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");  // the picture afterwards
    QTest::addColumn<QString>("error");
    QTest::newRow("JPG") << "jpeg/testorig.jpg"
                         << "photo.JPG" << QSize(227, 149) << "";
    QTest::newRow("Jpeg") << "jpeg/testorig.jpg"
                          << "scan.2003.Jpeg" << QSize(227, 149) << "";
    QTest::newRow("BMP") << "bmpsuite/g/pal8.bmp"
                         << "pic.BMP" << QSize(127, 64) << "";
    QTest::newRow("JPEG named bmp") << "jpeg/jpeg-as.bmp"
                                    << "jpeg-as.bmp" << QSize(5, 4) << "Bitmap image is not valid.";
    QTest::newRow("BMP named jpg") << "jpeg/bmp-as.jpg"
                                   << "bmp-as.jpg" << QSize(5, 4) << "JPEG error #53.";
    QTest::newRow("empty jpg") << ""
                               << "empty.jpg" << QSize(5, 4) << "JPEG error #42.";
    QTest::newRow("other extension") << "bmpsuite/g/rgb24.bmp"
                                     << "picture.tif" << QSize(5, 4) << "";
    QTest::newRow("empty bmp") << ""
                               << "empty.bmp" << QSize(0, 0) << "";
  }
  void loadingGoesByTheExtension() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, error);
    if (!source.isEmpty()) GW_QREQUIRE_CORPUS();
    test::WriteBmp24(Path("before.bmp"), 5, 4, [](int, int) { return std::array<std::uint8_t, 3>{1, 2, 3}; });
    form->LoadPicture(Path("before.bmp"));
    form->ConvertButton->setEnabled(false);
    const QPoint placed = form->ScrollBox1->ChildPosition();
    QFile::remove(Path(name));
    if (source.isEmpty())
      WriteAll(Path(name), QByteArray());
    else
      QVERIFY(QFile::copy(kCorpus + "/" + source, Path(name)));

    const test::BoxReader box = Run(form->LoadPicture1, form->AskPictureFile, Path(name));
    QCOMPARE(box.text, error);
    QCOMPARE(QSize(form->Picture().Width(), form->Picture().Height()), size);
    QCOMPARE(form->ConvertButton->isEnabled(), error.isEmpty());
    if (!error.isEmpty()) QCOMPARE(form->ScrollBox1->ChildPosition(), placed);
    if (size.isEmpty()) QCOMPARE(form->Image1->size(), QSize(5, 4));  // keeps its size, shows nothing
  }

  // PNG and WebP as the tool reads them; a phone photo turned upright; a name that says PNG or
  // WebP over another kind's bytes read for what it holds.
  void windowReadsEveryKind_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PNG") << "/tests/data/png/rgb8.png"
                         << "drawing.png" << QSize(13, 9);
    QTest::newRow("WebP lossless") << "/fuzz/corpus/webp_fuzzer/lossless-alpha.webp"
                                   << "drawing.WEBP" << QSize(13, 9);
    QTest::newRow("WebP lossy") << "/fuzz/corpus/webp_fuzzer/lossy-rgb.webp"
                                << "photo.webp" << QSize(13, 9);
    QTest::newRow("JPEG on its side") << "/fuzz/corpus/exif_fuzzer/orientation6.jpg"
                                      << "phone.jpg" << QSize(17, 24);
    QTest::newRow("JPEG named png") << "/fuzz/corpus/exif_fuzzer/orientation1.jpg"
                                    << "photo.png" << QSize(24, 17);
  }
  void windowReadsEveryKind() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFile::remove(Path(name));
    QVERIFY(QFile::copy(kSource + source, Path(name)));
    form->ConvertButton->setEnabled(false);
    const test::BoxReader box = Run(form->LoadPicture1, form->AskPictureFile, Path(name));
    QCOMPARE(box.text, QString());
    QCOMPARE(QSize(form->Picture().Width(), form->Picture().Height()), size);
    QVERIFY(form->ConvertButton->isEnabled());
  }

  // A colour photo loaded after an indexed BMP keeps its own colours: after a 1-bit BMP it once
  // converted in black and white.
  void colourPhotoAfterIndexedBmpKeepsItsColours() {
    GW_QREQUIRE_CORPUS();
    form->LoadPicture(kCorpus + "/jpeg/testorig.jpg");
    const auto first = form->Picture().ToBitmap24();
    for (const char* before : {"bmpsuite/g/pal1.bmp", "bmpsuite/g/pal8.bmp"}) {
      form->LoadPicture(kCorpus + "/" + before);
      QVERIFY(IsIndexed(form->Picture().Format()));
      form->LoadPicture(kCorpus + "/jpeg/testorig.jpg");
      OptionsForm->CheckBox1->setChecked(true);
      QVERIFY(!test::ConvertAndWait(form).shown);
      const std::uint8_t* pixel = first->ScanLine(80) + 3 * 100;
      QCOMPARE(form->RichEdit1->Model().ColourAt(80, 100), PassColour(TColorTriple{pixel[0], pixel[1], pixel[2]}));
      const auto now = form->Picture().ToBitmap24();
      for (int y = 0; y < now->Height(); ++y)
        QVERIFY(std::equal(now->ScanLine(y), now->ScanLine(y) + now->RowBytes(), first->ScanLine(y)));
    }
  }

  // A named pipe would hold the open until something writes to it, and the window with it.
  void pipeIsRefusedAtOnce() {
    const QString pipe = Path("pipe.jpg");
    QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const TPicture* before = &form->Picture();
    const test::BoxReader box = Run(form->LoadPicture1, form->AskPictureFile, pipe);
    QCOMPARE(box.text, QString("Cannot open file \"%1\". %2.").arg(pipe, msg::kWouldWait));
    QCOMPARE(&form->Picture(), before);  // the picture on show stays
  }

  void missingFileOrCancelChangesNothing() {
    GW_QREQUIRE_CORPUS();
    form->LoadPicture(kCorpus + "/bmpsuite/g/rgb24.bmp");
    form->ConvertButton->setEnabled(false);
    const QString missing = Path("not-there.bmp");
    const test::BoxReader box = Run(form->LoadPicture1, form->AskPictureFile, missing);
    QCOMPARE(box.text, QString("Cannot open file \"%1\". No such file or directory.").arg(missing));
    QCOMPARE(form->Picture().Width(), 127);
    QVERIFY(!form->ConvertButton->isEnabled());
    const test::BoxReader none = Run(form->LoadPicture1, form->AskPictureFile, std::nullopt);
    QVERIFY(!none.shown);
    QVERIFY(!form->ConvertButton->isEnabled());
  }

  // The image on the screen shows the picture's own pixels and keeps the picture alive until
  // its last copy goes; formats the screen cannot show as stored get pixels of their own.
  void shownImageKeepsItsPicture_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("borrows");
    QTest::newRow("24 bits") << int(PixelFormat::k24Bit) << true;
    QTest::newRow("display format") << int(PixelFormat::kDevice) << true;
    QTest::newRow("8 bits") << int(PixelFormat::k8Bit) << true;
    QTest::newRow("1 bit") << int(PixelFormat::k1Bit) << true;
    QTest::newRow("16 bits") << int(PixelFormat::k16Bit) << false;
  }
  void shownImageKeepsItsPicture() {
    QFETCH(int, format);
    QFETCH(bool, borrows);
    const std::vector<TColorTriple> table{{.Blue = 0, .Green = 0, .Red = 0}, {.Blue = 30, .Green = 20, .Red = 10}};
    auto picture = std::make_shared<TPicture>(2, 2, PixelFormat(format), table);
    // Index 1 where the format has a table, otherwise a colour other than black.
    const auto ink = std::uint8_t(PixelFormat(format) == PixelFormat::k8Bit ? 1 : 0xFF);
    std::fill_n(picture->Row(0), picture->RowBytes(), ink);
    const std::uint8_t* rows = picture->Row(0);
    const std::weak_ptr<const TPicture> alive = picture;
    QImage shown = PictureImage(picture);
    const QRgb first = shown.pixel(0, 0);
    QVERIFY(first != qRgb(0, 0, 0));
    QCOMPARE(shown.constBits() == rows, borrows);
    picture.reset();
    QCOMPARE(!alive.expired(), borrows);
    QCOMPARE(shown.pixel(0, 0), first);
    QImage copy = shown;
    shown = QImage();
    QCOMPARE(!alive.expired(), borrows);
    copy = QImage();
    QVERIFY(alive.expired());
  }

  // The dialogs type their files by name, never by reading them: they type them on the
  // user-interface thread, and some files never answer a read (/proc/kmsg froze the program).
  void fileDialogsTypeFilesByTheirNames() {
    QTemporaryDir dir;
    const QString path = dir.filePath("no-extension");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
    file.close();
    const QMimeDatabase types;
    const QString byName = types.mimeTypeForName("application/octet-stream").comment();
    QVERIFY(types.mimeTypeForFile(path).comment() != byName);  // its bytes say otherwise
    std::unique_ptr<TFileDialog> dialogs[] = {std::make_unique<TFileDialog>(nullptr),
                                              std::make_unique<TOpenPictureDialog>(nullptr)};
    for (const auto& dialog : dialogs) {
      auto* model = dialog->findChild<QFileSystemModel*>();
      QVERIFY(model && model->iconProvider());
      QCOMPARE(model->iconProvider()->type(QFileInfo(path)), byName);
      QCOMPARE(model->iconProvider()->type(QFileInfo(dir.path())), QFileIconProvider().type(QFileInfo(dir.path())));
    }
  }

  void pictureDialogPreviewsAndAddsBmp() {
    GW_QREQUIRE_CORPUS();
    TOpenPictureDialog dialog(nullptr);
    QCOMPARE(dialog.nameFilters(), QStringList{"Bitmap, JPEG, PNG or WebP (*.bmp *.jpg *.jpeg *.png *.webp)"});
    QCOMPARE(dialog.defaultSuffix(), QString("bmp"));
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    dialog.ShowPreview(kCorpus + "/bmpsuite/g/rgb24.bmp");
    QVERIFY(dialog.PreviewShown());
    QCOMPARE(dialog.PictureLabelText(), QString("Picture: (127x64)"));
    dialog.ShowPreview(kCorpus + "/jpeg/jpeg-as.bmp");
    QVERIFY(!dialog.PreviewShown());
    QCOMPARE(dialog.PictureLabelText(), QString("Picture:"));

    dialog.ShowPreview(kCorpus + "/jpeg/testorig.jpg");
    QString title;
    QTimer::singleShot(0, [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (!window) return;
      title = window->windowTitle();
      QTest::keyClick(window, Qt::Key_Escape);
    });
    dialog.OpenPreviewWindow();
    QCOMPARE(title, QString("Preview"));

    QVERIFY(QFile::copy(kCorpus + "/bmpsuite/g/pal8.bmp", Path("typed.bmp")));
    QTimer::singleShot(0, [&] {
      auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!open) return;
      open->selectFile(Path("typed"));
      static_cast<QDialog*>(open)->accept();  // as the Open button does
    });
    QCOMPARE(dialog.Execute(), std::optional<QString>(Path("typed.bmp")));
  }

  // A path typed into the dialog's name field is previewed, and so it is when the dialog opens
  // again on the last name. (That Return leaves no completion list behind is seen end to end,
  // through the X server: tests/app/end-to-end.)
  void pictureDialogPreviewsATypedName() {
    QTemporaryDir folder;
    test::WriteBmp24(folder.filePath("typed-here.bmp"), 7, 5, [](int, int) {
      return std::array<std::uint8_t, 3>{10, 200, 10};
    });
    TOpenPictureDialog dialog(nullptr);
    dialog.setDirectory(QDir::homePath());
    QString typedLabel, reopenedLabel;
    QTimer::singleShot(0, [&] {
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      if (!name) return;
      name->setText(folder.filePath("typed-here"));  // the default extension is added
      typedLabel = dialog.PictureLabelText();
      static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    const std::optional<QString> chosen = dialog.Execute();
    QCOMPARE(chosen.value_or("(cancelled)"), folder.filePath("typed-here.bmp"));
    QCOMPARE(typedLabel, QString("Picture: (7x5)"));

    QTimer::singleShot(0, [&] {
      reopenedLabel = dialog.PictureLabelText();
      dialog.reject();
    });
    QCOMPARE(dialog.Execute(), std::nullopt);
    QCOMPARE(reopenedLabel, QString("Picture: (7x5)"));
  }

  // A file made current in the list, by a click or by the arrow keys, is previewed.
  void pictureDialogPreviewsTheFileCurrentInTheList() {
    QTemporaryDir folder;
    const auto grey = [](int, int) { return std::array<std::uint8_t, 3>{90, 90, 90}; };
    test::WriteBmp24(folder.filePath("a.bmp"), 7, 5, grey);
    test::WriteBmp24(folder.filePath("b.bmp"), 3, 4, grey);
    TOpenPictureDialog dialog(nullptr);
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QListView*>("listView");
    QVERIFY(model && list);
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QModelIndex root = model->index(folder.path());
    QTRY_COMPARE(model->rowCount(root), 2);
    const auto row = [&](const QString& name) {
      QModelIndex index = model->index(folder.filePath(name));
      if (auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model())) index = proxy->mapFromSource(index);
      return index;
    };
    QTRY_VERIFY(list->visualRect(row("b.bmp")).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row("b.bmp")).center());
    QCOMPARE(dialog.PictureLabelText(), QString("Picture: (3x4)"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex(), row("a.bmp"));
    QCOMPARE(dialog.PictureLabelText(), QString("Picture: (7x5)"));
  }

  void pictureDialogListsPicturesWhateverTheCaseOfTheirNames() {
    QDir(dir.path()).mkdir("listing");
    const QString folder = Path("listing");
    for (const char* name : {"a.bmp", "B.JPG", "c.Jpeg", "d.txt", "e.tif", "f.PNG", "g.webp"})
      WriteAll(folder + "/" + name, "x");
    TOpenPictureDialog dialog(nullptr);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(folder);
    dialog.show();
    QTRY_VERIFY(!loaded.isEmpty());
    const QModelIndex root = model->index(folder);
    QTRY_COMPARE(model->rowCount(root), 5);
    QStringList listed;
    for (int row = 0; row < model->rowCount(root); ++row) listed << model->index(row, 0, root).data().toString();
    listed.sort();
    QCOMPARE(listed, (QStringList{"B.JPG", "a.bmp", "c.Jpeg", "f.PNG", "g.webp"}));
  }

  // Sizes, types and dates show whole once a folder is listed, in both dialogs ("87....MiB"
  // was seen), and the dialog opens wide enough to hold them beside the names.
  void fileDialogsShowWholeSizesAndDates() {
    QDir(dir.path()).mkdir("details");
    const QString folder = Path("details");
    WriteAll(folder + "/a-picture-with-a-long-name.bmp", QByteArray(3 << 20, 'x'));
    // A type whose name is longer than the column's width before it is fitted.
    WriteAll(folder + "/an-archive.tar.gz", "x");
    std::unique_ptr<TFileDialog> dialogs[] = {std::make_unique<TFileDialog>(nullptr),
                                              std::make_unique<TOpenPictureDialog>(nullptr)};
    for (const auto& dialog : dialogs) {
      dialog->setOption(QFileDialog::DontUseNativeDialog);
      dialog->setViewMode(QFileDialog::Detail);
      auto* model = dialog->findChild<QFileSystemModel*>();
      auto* details = dialog->findChild<QTreeView*>("treeView");
      QVERIFY(model && details);
      QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
      dialog->setDirectory(folder);
      dialog->show();
      QTRY_VERIFY(!loaded.isEmpty());
      QTRY_VERIFY(model->rowCount(model->index(folder)) >= 1);  // the picture dialog lists no archive
      QCoreApplication::processEvents();
      for (int column = 1; column < details->header()->count(); ++column) {
        const int shown = details->columnWidth(column);
        details->resizeColumnToContents(column);  // the width that shows it whole
        QVERIFY2(shown >= details->columnWidth(column), qPrintable(QString::number(column)));
      }
      QVERIFY(dialog->width() >= 900);
    }
  }

  void droppedFileLoads() {
    GW_QREQUIRE_CORPUS();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(kCorpus + "/jpeg/testorig.jpg")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &drop);
    QTRY_COMPARE(form->Picture().Width(), 227);
    QMimeData png;
    png.setUrls({QUrl::fromLocalFile(kSource + "/tests/data/png/rgb8.png")});
    QDragEnterEvent enterPng(QPoint(100, 100), Qt::CopyAction, &png, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &enterPng);
    QVERIFY(enterPng.isAccepted());
    QDropEvent dropPng(QPointF(100, 100), Qt::CopyAction, &png, Qt::LeftButton, Qt::NoModifier);
    const test::BoxReader box = test::ReadBox([&] {
      QApplication::sendEvent(form, &dropPng);
      QTRY_COMPARE(form->Picture().Width(), 13);
    });
    QCOMPARE(box.text, QString());
  }

  // The same art exported by the window and written by the tool: byte for byte the same file.
  // Only "@" and " " are available, so no pixel is a random choice and both make the same art.
  // The same request from either front end: every format, every scale both accept, the tool's
  // --font, and a tab among the characters (the image as wide as the widest line, tab stops
  // counted, not as wide as the picture times a tab's width).
  void exportMatchesTheTool_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("toolFormat");
    QTest::addColumn<QString>("family");  // View > Font... and the tool's --font; empty: the default
    QTest::addColumn<QString>("chars");
    const QString plain = "@ ", tab = "@\t";
    for (int scale = 1; scale <= kMaxPngScale; ++scale)
      QTest::addRow("png at %d00 %%", scale) << int(ExportFormat::kPng) << scale << "png"
                                             << "" << plain;
    QTest::newRow("svg") << int(ExportFormat::kSvg) << 1 << "svg"
                         << "" << plain;
    QTest::newRow("html") << int(ExportFormat::kHtml) << 1 << "html"
                          << "" << plain;
    QTest::newRow("ansi") << int(ExportFormat::kAnsi) << 1 << "ansi"
                          << "" << plain;
    QTest::newRow("text") << int(ExportFormat::kCp1252) << 1 << "cp1252"
                          << "" << plain;
    QTest::newRow("png in a chosen font") << int(ExportFormat::kPng) << 1 << "png"
                                          << "DejaVu Sans Mono" << plain;
    QTest::newRow("svg in a chosen font") << int(ExportFormat::kSvg) << 1 << "svg"
                                          << "DejaVu Sans Mono" << plain;
    QTest::newRow("html in a chosen font") << int(ExportFormat::kHtml) << 1 << "html"
                                           << "DejaVu Sans Mono" << plain;
    QTest::newRow("png with a tab") << int(ExportFormat::kPng) << 1 << "png"
                                    << "" << tab;
    QTest::newRow("png with a tab, scaled") << int(ExportFormat::kPng) << 3 << "png"
                                            << "" << tab;
    QTest::newRow("svg with a tab") << int(ExportFormat::kSvg) << 1 << "svg"
                                    << "" << tab;
    QTest::newRow("html with a tab") << int(ExportFormat::kHtml) << 1 << "html"
                                     << "" << tab;
    QTest::newRow("text with a tab") << int(ExportFormat::kCp1252) << 1 << "cp1252"
                                     << "" << tab;
  }
  void exportMatchesTheTool() {
    QFETCH(int, format);
    QFETCH(int, scale);
    QFETCH(QString, toolFormat);
    QFETCH(QString, family);
    QFETCH(QString, chars);
    constexpr int kChosenHeight = 16;
    if (!family.isEmpty()) {
      if (GlyphRasteriser(kChosenHeight, 96, family.toStdString()).Substituted())
        QSKIP(qPrintable(family + " is not installed"));
      form->SetFont(family.toStdString(), kChosenHeight);
    }
    // The tests after this one meet the pane's own font again, also when this one fails.
    const auto restore = qScopeGuard([&] {
      if (!family.isEmpty()) form->SetFont(kPreferredFamily, kDesignedCharHeight);
    });
    test::WriteBmp24(Path("match.bmp"), 37, 11, [](int x, int y) {
      const std::uint8_t level = (x * 3 + y * 5) % 7 < 3 ? 30 : 230;
      return std::array<std::uint8_t, 3>{std::uint8_t(level - 20 + x), level, std::uint8_t(level + 2 * y)};
    });
    form->LoadPicture(Path("match.bmp"));
    OptionsForm->SetAvailableCharacters(chars.toStdString());
    OptionsForm->CheckBox1->setChecked(true);
    QVERIFY(!test::ConvertAndWait(form).shown);
    // A tab among the characters shows in the art, and leaves its lines of unequal widths.
    const TextModel& art = form->RichEdit1->Model();
    QCOMPARE(art.LineText(0).find('\t') != std::string_view::npos, chars.contains('\t'));

    const QString exported = Path("window.out");
    const test::BoxReader box = ExportAndWait({exported, ExportFormat(format), scale});
    QVERIFY2(!box.shown, qPrintable(box.text));

    QProcess tool;
    QStringList args{"--chars", chars, "-f", toolFormat, "-o", Path("tool.out"), Path("match.bmp")};
    if (scale != 1) args << "--scale" << QString::number(scale);
    if (!family.isEmpty()) args << "--font" << family << "--font-size" << QString::number(kChosenHeight);
    tool.start(GLYPHWEAVE_CLI, args);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray window = ReadAll(exported);
    QVERIFY(window.size() > 100);
    QVERIFY(window == ReadAll(Path("tool.out")));
  }

  // The Export dialog offers every scale the tool's --scale takes, and no other.
  void exportDialogOffersTheToolsScales() {
    QStringList offered;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      if (auto* scale = dialog->findChild<QComboBox*>("ExportScale"))
        for (int i = 0; i < scale->count(); ++i) offered << scale->itemText(i);
      dialog->reject();
    });
    form->AskExportFile = nullptr;
    form->Export1->trigger();
    QStringList expected;
    for (int scale = 1; scale <= kMaxPngScale; ++scale) expected << QString("%1 %").arg(scale * 100);
    QCOMPARE(offered, expected);
  }

  // A failed export (an image too large) shows why and leaves the old file as it was.
  void failedExportKeepsTheOldFile() {
    form->RichEdit1->Clear();
    const GlyphRasteriser font;
    form->RichEdit1->AppendLine(std::string(std::size_t(kMaxPngSide / font.Advance() / 2 + 1), '@'));
    WriteAll(Path("keep.png"), "old bytes");
    const test::BoxReader box = ExportAndWait({Path("keep.png"), ExportFormat::kPng, 2});
    QVERIFY(box.shown);
    QVERIFY2(box.text.startsWith("The image would be "), qPrintable(box.text));
    QCOMPARE(ReadAll(Path("keep.png")), QByteArray("old bytes"));
    QCOMPARE(QDir(dir.path()).entryList({".keep.png*"}, QDir::Hidden | QDir::Files), QStringList());
  }

  // A long export is written aside; Esc or a second Export stops it, and the file keeps its old
  // bytes with no temporary left beside it. Esc stops it also just after a menu was closed with
  // Esc, when the menu bar still holds the keys without showing it.
  void stoppedExportKeepsTheOldFile_data() {
    QTest::addColumn<StopBy>("stopBy");
    QTest::newRow("Esc") << StopBy::kEscape;
    QTest::newRow("Esc after a menu closed with Esc") << StopBy::kEscapeAfterMenu;
    QTest::newRow("second Export") << StopBy::kSecondExport;
  }
  void stoppedExportKeepsTheOldFile() {
    QFETCH(StopBy, stopBy);
    PaneArt(1000, 600);  // 8,000 x 8,400 pixels: a few seconds' work
    WriteAll(Path("stop.png"), "old bytes");
    QSignalSpy ended(form, &TMainForm::ExportEnded);
    int asked = 0;
    form->AskExportFile = [&] {
      ++asked;
      return std::optional<TMainForm::ExportChoice>({Path("stop.png"), ExportFormat::kPng, 1});
    };
    form->Export1->trigger();
    QVERIFY(form->Exporting());  // back in the event loop while the image is written
    QCOMPARE(ended.count(), 0);
    QTest::qWait(0);  // the menus and the pane answer meanwhile
    switch (stopBy) {
      case StopBy::kEscape:
        QTest::keyClick(form, Qt::Key_Escape);
        break;
      case StopBy::kEscapeAfterMenu:
        // Through the window system's path, as a user's keys go: the menu bar, not the pane,
        // has the keys once its menu is closed.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form->File1->isVisible());
        QTest::keyClick(form->File1, Qt::Key_Escape);
        QTRY_VERIFY(!form->File1->isVisible());
        QVERIFY(form->Exporting());
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        break;
      case StopBy::kSecondExport:
        form->Export1->trigger();
        break;
    }
    form->AskExportFile = nullptr;
    QVERIFY(ended.count() == 1 || ended.wait(30000));
    QVERIFY(!form->Exporting());
    QCOMPARE(asked, 1);
    QCOMPARE(ReadAll(Path("stop.png")), QByteArray("old bytes"));
    QCOMPARE(QDir(dir.path()).entryList({".stop.png*"}, QDir::Hidden | QDir::Files), QStringList());
  }

  // Above 100 megapixels the window says how large the image will be and asks; No writes
  // nothing, Yes goes on.
  void largeImageAsksFirst() {
    PaneArt(1500, 900);  // 12,000 x 12,600 pixels: 151 megapixels
    QFile::remove(Path("large.png"));
    QString text;
    bool yes = false;
    auto answer = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    };
    form->AskExportFile = [&] {
      return std::optional<TMainForm::ExportChoice>({Path("large.png"), ExportFormat::kPng, 1});
    };
    QTimer::singleShot(0, answer);
    form->Export1->trigger();
    QVERIFY2(text.startsWith(QString("The image will be %L1 \u00d7 %L2 pixels (151 megapixels)").arg(12000).arg(12600)),
             qPrintable(text));
    QVERIFY(!form->Exporting());
    QVERIFY(!QFile::exists(Path("large.png")));
    yes = true;
    text.clear();
    QTimer::singleShot(0, answer);
    form->Export1->trigger();
    form->AskExportFile = nullptr;
    QVERIFY(!text.isEmpty());
    QVERIFY(form->Exporting());
    form->StopExport();
    QVERIFY(!QFile::exists(Path("large.png")));
    // A smaller image asks nothing.
    PaneArt(100, 60);
    const test::BoxReader box = ExportAndWait({Path("small.png"), ExportFormat::kPng, 1});
    QVERIFY(!box.shown);
    QVERIFY(ReadAll(Path("small.png")).startsWith("\x89PNG"));
  }

  void colouredConversionOfAPhoto() {
    GW_QREQUIRE_CORPUS();
    form->LoadPicture(kCorpus + "/jpeg/testorig.jpg");
    OptionsForm->CheckBox1->setChecked(true);
    QVERIFY(!test::ConvertAndWait(form).shown);
    QVERIFY(form->ConvertButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    const TextModel& text = form->RichEdit1->Model();
    QCOMPARE(text.LineCount(), 150);  // 149 lines, each ended, then the empty last line
    for (std::int64_t y = 0; y < 149; ++y) QCOMPARE(text.LineText(y).size(), std::size_t(227));
    const auto working = form->Picture().ToBitmap24();
    const std::uint8_t* pixel = working->ScanLine(80) + 3 * 100;
    const TColorTriple triple{pixel[0], pixel[1], pixel[2]};
    QCOMPARE(text.ColourAt(80, 100), PassColour(triple));
    QVERIFY(text.ColourAt(80, 100) != TextModel::kDefaultColour);
  }

  void failedConversionLeavesTheButtonWorking() {
    GW_QREQUIRE_CORPUS();
    form->LoadPicture(kCorpus + "/bmpsuite/g/rgb24.bmp");
    QVERIFY(!test::ConvertAndWait(form).shown);
    const std::int64_t lines = form->RichEdit1->Model().LineCount();
    OptionsForm->SetAvailableCharacters("   ");
    const test::BoxReader box = test::ConvertAndWait(form);
    QCOMPARE(box.text, QString("Invalid floating point operation."));
    QVERIFY(form->ConvertButton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(form->RichEdit1->Model().LineCount(), lines);
  }

  void popupMenuOffersCopyOnlyForASelection() {
    form->RichEdit1->Clear();
    form->RichEdit1->PopupMenu1Popup();
    QVERIFY(!form->RichEdit1->Copy1->isEnabled());
    QVERIFY(form->RichEdit1->SelectAll1->isEnabled());
    ConvertThreeByTwo();
    form->RichEdit1->SelectAll1Click();
    form->RichEdit1->PopupMenu1Popup();
    QVERIFY(form->RichEdit1->Copy1->isEnabled());
  }
};

QTEST_MAIN(MainFormFilesTest)
#include "MainFormFilesTest.moc"
