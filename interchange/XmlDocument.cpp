// XmlDocument.cpp - libxml2 behind a small tree interface; parse errors keep the parser's line and column.
#include "interchange/XmlDocument.h"

#include <cstring>
#include <fstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/CodePage.h"

namespace Lexigraf {

namespace {

// libxml2 hands out text as unsigned xmlChar bytes holding UTF-8; the cast lets std::string and
// strcmp take them unchanged.
const char* AsChars(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

// The first error the parser met, as "FILE:LINE:COLUMN: message" (its message without the line break).
std::string ParseErrorText(const std::string& fileName, const xmlError* error)
{
    // Without a recorded error or message the parser gives no position, so only the file name is
    // reported.
    if (error == nullptr || error->message == nullptr)
        return fileName + ": not a readable XML file";
    std::string message = error->message;
    // Parser messages end in a line break, which would split the "FILE:LINE:COLUMN: message" line;
    // trailing spaces go too.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return fileName + ":" + std::to_string(error->line) + ":" + std::to_string(error->int2) + ": " + message;
}

} // namespace

XmlDocument::XmlDocument(const std::string& fileName) : FFileName(fileName)
{
    // libxml2 would say so on stderr itself.
    if (!std::ifstream(fileName).is_open())
        throw EXmlError(fileName + ": cannot open the file");
    // An explicit context keeps the last error readable after a failed parse, which xmlReadFile
    // alone would not allow.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr)
        throw EXmlError(fileName + ": out of memory");
    // No network, no entity expansion from outside the file, no messages on stderr.
    FDoc = xmlCtxtReadFile(context, fileName.c_str(), nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document without a root element counts as a failure too, so Root() never sees an empty
    // tree.
    if (FDoc == nullptr || xmlDocGetRootElement(FDoc) == nullptr) {
        // The error belongs to the context, so its text is copied before the context is freed.
        const std::string message = ParseErrorText(fileName, xmlCtxtGetLastError(context));
        xmlFreeDoc(FDoc);
        xmlFreeParserCtxt(context);
        FDoc = nullptr;
        throw EXmlError(message);
    }
    xmlFreeParserCtxt(context);
}

XmlDocument::~XmlDocument()
{
    // Every XmlNode taken from this document points into this tree and must not outlive it.
    xmlFreeDoc(FDoc);
}

XmlNode XmlDocument::Root() const
{
    return xmlDocGetRootElement(FDoc);
}

std::string NameOf(XmlNode node)
{
    return node != nullptr && node->name != nullptr ? AsChars(node->name) : "";
}

bool IsElement(XmlNode node, const char* name)
{
    // A null name matches any element; text, comment and other nodes never match.
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           (name == nullptr || std::strcmp(AsChars(node->name), name) == 0);
}

std::optional<std::string> Attr(XmlNode node, const char* name)
{
    // The node must not be null; only the first attribute with the name counts.
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
        if (std::strcmp(AsChars(attr->name), name) != 0)
            continue;
        // A present but empty attribute yields "" rather than nullopt; the returned copy is freed
        // by xmlFree.
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        std::string text = value != nullptr ? AsChars(value) : "";
        xmlFree(value);
        return text;
    }
    return std::nullopt;
}

std::string AttrOr(XmlNode node, const char* name, const std::string& fallback)
{
    // The fallback applies only to an absent attribute, not to an empty one.
    return Attr(node, name).value_or(fallback);
}

std::vector<XmlNode> Children(XmlNode node, const char* name)
{
    std::vector<XmlNode> result;
    // Only direct children are searched, not deeper descendants.
    for (XmlNode child = node->children; child != nullptr; child = child->next)
        if (IsElement(child, name))
            result.push_back(child);
    return result;
}

XmlNode FirstChild(XmlNode node, const char* name)
{
    for (XmlNode child = node->children; child != nullptr; child = child->next)
        if (IsElement(child, name))
            return child;
    return nullptr;
}

std::string TextOf(XmlNode node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text != nullptr ? AsChars(text) : "";
    xmlFree(text);
    return result;
}

int LineOf(XmlNode node)
{
    return static_cast<int>(xmlGetLineNo(node));
}

std::string ToCodePage(const std::string& utf8, std::size_t* replaced)
{
    return CodePage::Active().FromUtf8(utf8, replaced);
}

std::string FromCodePage(const std::string& bytes)
{
    return CodePage::Active().ToUtf8(bytes);
}

} // namespace Lexigraf
