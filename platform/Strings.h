// Strings.h - the abstract string list and the plain string list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lexigraf {

// Compares two texts without regard to ASCII case.
[[nodiscard]] bool SameTextAscii(std::string_view a, std::string_view b) noexcept;
// The text with ASCII letters in lower case: texts SameTextAscii finds equal have the same form.
[[nodiscard]] std::string LowerAscii(std::string_view text);

// Ordered text lines with a generic interface; descendants store the lines their own way.
// Generic replace, move and exchange are built from Delete and Insert, so a descendant that keeps
// data with each line loses it there.
class TStrings {
public:
    TStrings() = default;
    virtual ~TStrings() = default;
    // Deleted so string lists can not be copied; use Assign.
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    [[nodiscard]] virtual int GetCount() const = 0;
    // Raises EListError "List index out of bounds (i)" for an index outside 0..count-1.
    [[nodiscard]] virtual std::string Get(int index) const = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Replace: Delete then Insert at the same position.
    virtual void Put(int index, const std::string& s);
    // From another list: inside an update bracket, Clear, then every line of source in order.
    virtual void Assign(const TStrings& source);

    int Add(const std::string& s);
    void AddStrings(const TStrings& source);
    void Move(int curIndex, int newIndex);
    void Exchange(int index1, int index2);
    // Index of the first line equal to s, -1 when none (compared exactly).
    [[nodiscard]] int IndexOf(std::string_view s) const;

    void BeginUpdate();
    void EndUpdate();

    // BeginUpdate now, EndUpdate on every exit.
    class UpdateScope {
    public:
        explicit UpdateScope(TStrings& list) : FList(list) { FList.BeginUpdate(); }
        ~UpdateScope() { FList.EndUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        TStrings& FList;
    };

    [[nodiscard]] bool InUpdate() const noexcept { return FUpdateCount > 0; }

    // Name/value view: the name of line i is the text before its first '=' (empty when there is none).
    [[nodiscard]] std::string Names(int index) const;
    // Text after the first '=' of the first line whose name equals name regardless of ASCII case.
    [[nodiscard]] std::string Values(std::string_view name) const;

    // Every line followed by CR LF.
    [[nodiscard]] std::string Text() const;
    // Replaces the lines: a line ends at CR LF, lone CR or lone LF; a last line without an ending
    // counts; reading stops at a NUL byte.
    void SetText(std::string_view text);

    // Reads the file's text with ReadListText. Raises EFileError when the file cannot be opened or created.
    void LoadFromFile(const std::string& fileName);
    // Replaces the file whole or not at all (SaveFileAtomically).
    void SaveToFile(const std::string& fileName) const;

protected:
    // Called with true when the first bracket opens and false when the last one closes.
    virtual void SetUpdateState(bool updating);
    [[noreturn]] static void IndexError(int index);

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    [[nodiscard]] int GetCount() const override { return static_cast<int>(FLines.size()); }
    [[nodiscard]] std::string Get(int index) const override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override { FLines.clear(); }
    void Put(int index, const std::string& s) override;

    [[nodiscard]] const std::vector<std::string>& Lines() const noexcept { return FLines; }

private:
    std::vector<std::string> FLines;
};

// The largest text file read as lists: a hundred thousand entries take a few megabytes.
inline constexpr std::uint64_t MaxTextFileBytes = 64ull << 20;

// The bytes of a file that holds lists, text or binary, as they are. Anything but a regular file of at most
// MaxTextFileBytes is refused with EFileError, so a device or a pipe cannot be read forever.
[[nodiscard]] std::string ReadListFileBytes(const std::string& fileName);

// The bytes of a text file that holds lists, as they are (ReadListText decodes them): ReadListFileBytes.
[[nodiscard]] std::string ReadTextFile(const std::string& fileName);

// The line, counted from 1 as SetText splits lines, that holds text's first NUL byte, where SetText stops
// reading; 0 when there is none.
[[nodiscard]] int NulLine(std::string_view text) noexcept;

} // namespace Lexigraf
