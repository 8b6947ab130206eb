// MainWindow.cpp - builds the main window from its design values and runs its commands.
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QPushButton>

#include "app/Application.h"
#include "app/DialogServices.h"
#include "app/KeysEditorDialog.h"
#include "app/PlusGutter.h"
#include "app/ReriRiziView.h"
#include "app/SampleText.h"
#include "interchange/ImportReport.h"
#include "keywords/ListFiles.h"
#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

constexpr const char* IniFileFilter = "All File(*.*)|*.*|INI lists(*.ini)|*.ini|"
                                      "Notepad++ user languages(*.xml)|*.xml|GtkSourceView languages(*.lang)|*.lang";
// A message box has room for this many report lines; lexigraf-cli import shows them all.
constexpr std::size_t ReportLinesShown = 20;
constexpr const char* SaveListsQuestion = "Save the changed lists?";
constexpr int GutterWidth = 33;
constexpr int EditorLeft = 40;
constexpr int EditorRight = 737;

QFont PixelFont(const char* family, int pixelSize, QFont::StyleHint fallback)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setStyleHint(fallback);
    return font;
}

} // namespace

std::string ImportedWithDifferences(const std::string& fileName, const ImportReport& report)
{
    return fileName + " was imported, but not all of it exactly:\n" + report.Digest(ReportLinesShown);
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ReriRizi1(new TReriRiziView(this)), PlusGutter1(new TPlusGutter(this)),
      Button1(new QPushButton(this)), Button2(new QPushButton(this)), Button3(new QPushButton(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lexigraf"));
    setFont(PixelFont("MS Sans Serif", 11, QFont::SansSerif));
    move(78, 136);
    setFixedSize(743, 471);

    SetUpEditor();
    PlusGutter1->setObjectName(QStringLiteral("PlusGutter1"));
    PlusGutter1->setGeometry(0, 2, GutterWidth, 417);
    PlusGutter1->SetEditor(ReriRizi1);
    // Texts of a million lines and more: the gutter takes the room its numbers need from the editor's left.
    connect(ReriRizi1, &TReriRiziView::ViewChanged, this, [this] { FitGutter(); });
    SetUpButtons();

    setTabOrder(ReriRizi1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    ReriRizi1->setFocus();
}

TForm1::~TForm1()
{
    // The editor widget goes with the window's children, after FChain: it lets the model go first.
    ReriRizi1->SetModel(nullptr);
}

void TForm1::SetUpEditor()
{
    ReriRizi1->setObjectName(QStringLiteral("ReriRizi1"));
    ReriRizi1->setGeometry(EditorLeft, 2, EditorRight - EditorLeft, 419);
    ReriRizi1->setFont(MonospaceFont("Courier New", 16));
    ReriRizi1->SetAltFont(PixelFont("MS Sans Serif", 11, QFont::SansSerif));
    ReriRizi1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReriRizi1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReriRizi1->SetOptions(pmoPutExtraSpaces | pmoWrapCaret | pmoInsertKeyActive | pmoWideOverwriteCaret |
                          pmoAutoScrollBars);
    ReriRizi1->SetSeparators(DefaultSeparators);
    FChain.ReriRizi1.SetText(SampleText());
    ReriRizi1->SetModel(&FChain.ReriRizi1);
}

void TForm1::FitGutter()
{
    const int width = PlusGutter1->WantedWidth(GutterWidth);
    if (width == PlusGutter1->width())
        return;
    PlusGutter1->resize(width, PlusGutter1->height());
    const int left = width + EditorLeft - GutterWidth;
    ReriRizi1->setGeometry(left, ReriRizi1->y(), EditorRight - left, ReriRizi1->height());
}

void TForm1::SetUpButtons()
{
    struct ButtonDesign {
        QPushButton* button;
        const char* name;
        const char* caption;
        QRect bounds;
    };
    const ButtonDesign designs[] = {
        {Button1, "Button1", "Load zynReriRizi INI", QRect(16, 430, 145, 31)},
        {Button2, "Button2", "KeyWordListEdit", QRect(176, 430, 105, 31)},
        {Button3, "Button3", "StartStopKeysEdit", QRect(288, 430, 105, 31)},
    };
    for (const ButtonDesign& design : designs) {
        design.button->setObjectName(QString::fromLatin1(design.name));
        design.button->setText(QString::fromLatin1(design.caption));
        design.button->setGeometry(design.bounds);
        design.button->setAutoDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { Button3Click(); }); });
}

void TForm1::Button1Click()
{
    if (!ConfirmListsSaved())
        return;
    const std::optional<QString> fileName = Dialogs().OpenFileName(this, QString::fromLatin1(IniFileFilter), false);
    if (!fileName)
        return;
    const std::string name = QFile::encodeName(*fileName).toStdString();
    const ImportReport report = LoadListsFile(name, IniReading::ListsOnly);
    if (!report.AllExact())
        Dialogs().ShowWarning(this, QtFromCodePage(ImportedWithDifferences(name, report)));
}

ImportReport TForm1::LoadListsFile(const std::string& fileName, IniReading reading)
{
    ImportReport report;
    (void)Lexigraf::LoadListsFile(fileName, reading, ImportOptions(), FChain, report);
    FListsChanged = false;
    return report;
}

bool TForm1::ConfirmListsSaved()
{
    if (!FListsChanged)
        return true;
    switch (Dialogs().AskSave(this, QString::fromLatin1(SaveListsQuestion))) {
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Save:
        break;
    }
    const std::optional<QString> fileName = Dialogs().SaveFileName(this, QString::fromLatin1(Msg::TextFileFilter));
    if (!fileName)
        return false;
    const std::string warning = SaveListsToIni(QFile::encodeName(*fileName).toStdString(), Keywords(), StartStopKeys());
    FListsChanged = false;
    if (!warning.empty())
        Dialogs().ShowWarning(this, QString::fromStdU16String(CodePage::Active().ToUtf16(warning)));
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    // A failed save is shown and keeps the window open.
    RunHandler([&] { mayClose = ConfirmListsSaved(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void TForm1::OpenTextFile(const std::string& fileName, const TextEncoding& encoding)
{
    // A regular file is mapped, its pages taken from the file cache: a text of a gigabyte opens in a
    // fraction of the time reading it into fresh memory takes. Should another program truncate it while
    // it is shown (a log rotated in place), the part gone reads as NUL bytes, with a message, instead of
    // ending the program.
    std::shared_ptr<const MappedFile> mapped = MappedFile::Map(
        fileName, TruncatedMapping::ReadAsZeros,
        "lexigraf: the file \"" + fileName + "\" was truncated by another program; the part gone shows as NUL bytes\n");
    std::string read;
    std::string_view bytes;
    if (mapped) {
        bytes = mapped->View();
    } else {
        // Read whole before the editor changes, so a failed read leaves the text shown.
        TFileStream stream(fileName, TFileStream::fmOpenRead);
        read.resize(static_cast<std::size_t>(stream.Size()));
        stream.ReadBuffer(read.data(), read.size());
        bytes = read;
    }
    DecodedText decoded = DecodeText(bytes, encoding, CodePage::Active(), fileName);
    // The editor keeps the one copy of the text: its paragraphs view it until they are edited.
    if (!decoded.Unchanged)
        FChain.ReriRizi1.SetSharedText(ShareString(std::move(decoded.Bytes)));
    else if (mapped)
        FChain.ReriRizi1.SetSharedText({std::move(mapped), bytes, false});
    else
        FChain.ReriRizi1.SetSharedText(ShareString(std::move(read)));
    ReriRizi1->SetModel(&FChain.ReriRizi1);
    ReriRizi1->SetForeignChars(std::move(decoded.Foreign));
    FitGutter();
}

void TForm1::OpenListFile(const std::string& fileName)
{
    const std::string bytes = ReadListFileBytes(fileName);
    const auto read = [&bytes](TKeywordList* keywords, TStartStopKeyList* keys) {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        if (ReadListFileKind(reader) == ListKind::Keywords) {
            if (keywords != nullptr)
                keywords->ReadStrings(reader);
        } else if (keys != nullptr) {
            keys->ReadKeys(reader);
        }
    };
    TExtKeywordList checkKeywords;
    TExtStartStopList checkKeys;
    read(&checkKeywords, &checkKeys);
    read(&Keywords(), &StartStopKeys());
    FChain.ReriRizi1.ReapplyLists();
}

void TForm1::Button2Click()
{
    if (EditExtKeywordList(Keywords(), true, true, &FChain, this)) {
        FListsChanged = true;
        FChain.ReriRizi1.ReapplyLists();
    }
}

void TForm1::Button3Click()
{
    if (EditExtStartStopList(StartStopKeys(), true, &FChain, this)) {
        FListsChanged = true;
        FChain.ReriRizi1.ReapplyLists();
    }
}

} // namespace Lexigraf
