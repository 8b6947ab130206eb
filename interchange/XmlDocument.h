// XmlDocument.h - a parsed XML file (libxml2) and the few node queries the importers need.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

struct _xmlDoc;
struct _xmlNode;

namespace Lexigraf {

// A file that cannot be read or is no well-formed XML: "FILE:LINE:COLUMN: the parser's message".
class EXmlError : public Exception {
    using Exception::Exception;
};

using XmlNode = const _xmlNode*;

class XmlDocument {
public:
    // Raises EXmlError for a missing, unreadable or malformed file.
    explicit XmlDocument(const std::string& fileName);
    // Deleted so documents can not be copied: the tree has one owner.
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument();

    [[nodiscard]] XmlNode Root() const;
    [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }

private:
    std::string FFileName;
    _xmlDoc* FDoc = nullptr;
};

// Element names and attributes without their namespace prefix.
[[nodiscard]] std::string NameOf(XmlNode node);
[[nodiscard]] bool IsElement(XmlNode node, const char* name = nullptr);
[[nodiscard]] std::optional<std::string> Attr(XmlNode node, const char* name);
[[nodiscard]] std::string AttrOr(XmlNode node, const char* name, const std::string& fallback);
// The element children, all or those with the name, in document order.
[[nodiscard]] std::vector<XmlNode> Children(XmlNode node, const char* name = nullptr);
[[nodiscard]] XmlNode FirstChild(XmlNode node, const char* name);
// The concatenated text of the node and its descendants, as UTF-8.
[[nodiscard]] std::string TextOf(XmlNode node);
[[nodiscard]] int LineOf(XmlNode node);

// UTF-8 to the active code page; characters it lacks become '?' and are counted in replaced.
[[nodiscard]] std::string ToCodePage(const std::string& utf8, std::size_t* replaced = nullptr);
[[nodiscard]] std::string FromCodePage(const std::string& bytes);

} // namespace Lexigraf
