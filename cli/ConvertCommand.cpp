// ConvertCommand.cpp - reads a list file and saves it through the keyword editor's File menu commands.
#include "cli/ConvertCommand.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <type_traits>

#include <unistd.h>

#include "cli/Cli.h"
#include "cli/CliPrompts.h"
#include "cli/ListSource.h"
#include "cli/TextOptions.h"
#include "keyeditor/KeysEditor.h"
#include "keywords/KeywordList.h"
#include "keywords/StartStopKeyList.h"
#include "platform/IniSectionSave.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/Strings.h"

namespace Lexigraf {

namespace {

struct ConvertOptions {
    ListSource In;
    std::string Out;
    FileForm OutForm = FileForm::Ini;
    // Stays CodePageBytes unless --encoding replaces it, so a text OUT is left in the code page's
    // bytes by default.
    TextEncoding Encoding{TextForm::CodePageBytes}; // of a text form written
};

// Compares the last extension, dot included, ignoring ASCII case: "LIST.INI" matches ".ini",
// "a.kbn.txt" gives ".txt", and a name with no extension gives "" and matches none.
bool HasExtension(const std::string& fileName, const char* extension)
{
    return SameTextAscii(std::filesystem::path(fileName).extension().string(), extension);
}

ConvertOptions ParseConvertArgs(const std::vector<std::string>& args)
{
    ConvertOptions options;
    // Records that --encoding was given at all, since Encoding's default value cannot tell an
    // absent option from an explicit one.
    bool encoded = false;
    // The callback takes --encoding with its value and returns false for any other option, leaving
    // that option to ScanListArgs; the operands come back in the order IN, OUT.
    const std::vector<std::string> operands = ScanListArgs(args, options.In, true, {"IN", "OUT"}, [&](ArgScanner& scan) {
        if (!scan.IsValueOption("--encoding"))
            return false;
        options.Encoding = ParseEncoding("--encoding", scan.OptionValue());
        encoded = true;
        return true;
    });
    options.In.FileName = operands[0];
    options.In.Form = FormOf(operands[0]);
    options.Out = operands[1];
    // OUT's form comes only from its extension, so any other name is refused before FormOf is
    // asked.
    if (!HasExtension(options.Out, ".kbn") && !HasExtension(options.Out, ".ini") && !HasExtension(options.Out, ".txt"))
        throw UsageError("OUT must end in .kbn, .ini or .txt: its extension chooses the form");
    options.OutForm = FormOf(options.Out);
    // A binary OUT has no text encoding, and an encoding that parses as Auto names no single
    // encoding to write in.
    if (encoded && (options.OutForm == FileForm::Binary || options.Encoding.Form == TextForm::Auto))
        throw UsageError("--encoding names the encoding of an .ini or .txt OUT: utf-8, utf-16le, utf-16be or a code page");
    RequireKindForPlainText(options.In);
    // Only an INI file holds both lists; anything else takes one of them.
    if (options.In.Form == FileForm::Ini && !options.In.Kind && options.OutForm != FileForm::Ini)
        throw UsageError("an INI file holds two lists: give --kind, or convert to an .ini file");
    return options;
}

// The save command of the editor's File menu that writes form.
void SaveAs(TKeysEditorModel& model, FileForm form)
{
    // Plain text goes through SaveListText; the other two forms share SaveListDef, whose argument
    // is true for .kbn and false for .ini.
    if (form == FileForm::PlainText)
        model.SaveListText();
    else
        model.SaveListDef(form == FileForm::Binary);
}

// Builds a fresh editor model over the list, with prompts whose only file name is fileName, so the
// save command's file prompt is answered with it. A keyword list takes an extra constructor
// argument that a start-stop list does not, hence the if constexpr and the optional. The prompts'
// warnings go to err after the save.
template <typename List>
void SaveList(const List& list, const std::string& fileName, FileForm form, std::ostream& err)
{
    CliPrompts prompts;
    prompts.FileNames.push_back(fileName);
    std::optional<TKeysEditorModel> model;
    if constexpr (std::is_base_of_v<TKeywordList, List>)
        model.emplace(list, true, true, prompts);
    else
        model.emplace(list, true, prompts);
    SaveAs(*model, form);
    prompts.ReportWarnings(err);
}

// A scratch copy of an INI file a section is to be saved into, removed with the scope. The file is read
// with the checks of that save, so a refusal names it and not the copy.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& copyOf)
    {
        // Read before any temporary file exists, so a refused INI file leaves nothing behind.
        const std::string bytes = ReadIniForSave(copyOf);
        std::string pattern = (std::filesystem::temp_directory_path() / "lexigraf-convert-XXXXXX.ini").string();
        // The suffix length 4 keeps ".ini" after the six X's; mkstemps creates and opens the file,
        // and only its name is kept.
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0)
            throw Exception("cannot create a temporary file");
        close(fd);
        FName = pattern;
        std::error_code ignored;
        // When OUT does not exist yet, the scratch file is removed too, so the saves start from no
        // file, as they would on OUT.
        if (std::filesystem::exists(copyOf, ignored))
            SaveFileAtomically(FName, bytes);
        else
            std::filesystem::remove(FName, ignored);
    }
    ~ScratchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(FName, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    [[nodiscard]] const std::string& Name() const noexcept { return FName; }

private:
    std::string FName;
};

} // namespace

// A read failure returns ExitError before anything is written. Both lists are present only when an
// INI IN has no --kind, and ParseConvertArgs then allows only an INI OUT. Each save keeps the
// file's other sections, so the second save keeps the first one's section, and the finished
// scratch bytes replace OUT in one atomic save.
int RunConvert(const std::vector<std::string>& args, std::ostream&, std::ostream& err)
{
    const ConvertOptions options = ParseConvertArgs(args);
    LoadedLists lists;
    if (const std::optional<std::string> failure = ReadListSource(options.In, lists)) {
        ReportError(err, *failure);
        return ExitError;
    }
    if (lists.ReplacedChars > 0)
        ReportError(err, "warning: " + std::to_string(lists.ReplacedChars) +
                             " characters had no code-page byte and were read as '?'");
    WarnNulLine(err, options.In.FileName, lists.NulLine);
    WarnLostChars(err, options.In.FileName, lists.Lost);

    if (lists.Keywords && lists.StartStopKeys) {
        // Both sections go into a scratch copy first, so OUT changes once, whole, or not at all.
        const ScratchFile scratch(options.Out);
        SaveList(*lists.Keywords, scratch.Name(), options.OutForm, err);
        SaveList(*lists.StartStopKeys, scratch.Name(), options.OutForm, err);
        std::string bytes;
        {
            // The stream is closed at the end of this block, before OUT is written.
            TFileStream stream(scratch.Name(), TFileStream::fmOpenRead);
            bytes.resize(stream.Size());
            stream.ReadBuffer(bytes.data(), bytes.size());
        }
        SaveFileAtomically(options.Out, bytes);
    } else if (lists.Keywords) {
        SaveList(*lists.Keywords, options.Out, options.OutForm, err);
    } else if (lists.StartStopKeys) {
        SaveList(*lists.StartStopKeys, options.Out, options.OutForm, err);
    }
    // Rewrites the text OUT from the code page into options.Encoding; a .kbn OUT is left as saved.
    if (options.OutForm != FileForm::Binary)
        ReencodeListFile(options.Out, options.Encoding);
    return ExitOk;
}

} // namespace Lexigraf
