#include "UntrustedXml.h"

#include <pugixml.hpp>

#include <cstring>
#include <vector>

bool isValidUtf8(const char* text, size_t numBytes) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < numBytes)
    {
        const unsigned c = b[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t codePoint = 0, smallest = 0;
        if ((c & 0xE0) == 0xC0) { extra = 1; codePoint = c & 0x1F; smallest = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; codePoint = c & 0x0F; smallest = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; codePoint = c & 0x07; smallest = 0x10000; }
        else
            return false;
        if (numBytes - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = b[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

namespace
{
/** A string from the parsed tree. A character reference can name what UTF-8
    cannot carry (a surrogate, a code point above U+10FFFF, NUL), which the
    parser then writes as invalid bytes: such text refuses the document. */
bool utf8(const pugi::char_t* s, juce::String& out)
{
    const size_t length = std::strlen(s);
    if (!isValidUtf8(s, length))
        return false;
    out = juce::String::fromUTF8(s, (int) length);
    return true;
}

bool isTextNode(const pugi::xml_node& node) noexcept
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

/** Checks one element's own name and attributes and copies them. */
std::unique_ptr<juce::XmlElement> copyElement(const pugi::xml_node& node)
{
    juce::String name;
    if (!utf8(node.name(), name) || !juce::XmlElement::isValidXmlName(name))
        return nullptr;
    auto element = std::make_unique<juce::XmlElement>(name);
    int count = 0;
    for (const auto& attribute : node.attributes())
    {
        juce::String attributeName, value;
        if (++count > maxUntrustedXmlAttributes || !utf8(attribute.name(), attributeName)
            || !juce::XmlElement::isValidXmlName(attributeName) || element->hasAttribute(attributeName)
            || !utf8(attribute.value(), value))
            return nullptr;
        element->setAttribute(juce::Identifier(attributeName), value);
    }
    return element;
}

std::unique_ptr<juce::XmlElement> convert(const pugi::xml_document& document)
{
    pugi::xml_node root;
    for (const auto& child : document.children())
    {
        if (child.type() == pugi::node_element)
        {
            if (root)
                return nullptr; // a second top-level element
            root = child;
        }
        else if (isTextNode(child) || child.type() == pugi::node_doctype)
            return nullptr;
    }
    if (!root)
        return nullptr;

    auto top = copyElement(root);
    if (top == nullptr)
        return nullptr;

    // Depth first with an explicit stack: no recursion, whatever the nesting.
    // Children are prepended from last to first, which keeps their order and
    // costs nothing per child (juce's add appends by walking the list).
    struct Pending { pugi::xml_node node; juce::XmlElement* element; int depth; };
    std::vector<Pending> stack { { root, top.get(), 1 } };
    while (!stack.empty())
    {
        const auto current = stack.back();
        stack.pop_back();
        for (auto child = current.node.last_child(); child; child = child.previous_sibling())
        {
            if (child.type() == pugi::node_element)
            {
                if (current.depth + 1 > maxUntrustedXmlDepth)
                    return nullptr;
                auto copy = copyElement(child);
                if (copy == nullptr)
                    return nullptr;
                auto* raw = copy.get();
                current.element->prependChildElement(copy.release());
                stack.push_back({ child, raw, current.depth + 1 });
            }
            else if (isTextNode(child))
            {
                juce::String text;
                if (!utf8(child.value(), text))
                    return nullptr;
                current.element->prependChildElement(juce::XmlElement::createTextElement(text));
            }
        }
    }
    return top;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml(const void* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes > maxUntrustedXmlBytes)
        return nullptr;
    const char* bytes = static_cast<const char*>(text);
    if (numBytes >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }
    // A NUL is never part of XML text; invalid UTF-8 is refused before any parser sees it.
    if (numBytes == 0 || std::memchr(bytes, 0, numBytes) != nullptr || !isValidUtf8(bytes, numBytes))
        return nullptr;

    // Elements, attributes, texts, CDATA and references; comments, processing
    // instructions and the declaration are checked and left out of the tree.
    // Attribute values and texts keep their white space and line ends as written.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_doctype;
    pugi::xml_document document;
    const auto result = document.load_buffer(bytes, numBytes, options, pugi::encoding_utf8);
    if (!result)
        return nullptr;
    return convert(document);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile(const juce::File& file)
{
    if (!file.existsAsFile())
        return nullptr;
    const auto size = file.getSize();
    if (size <= 0 || size > (juce::int64) maxUntrustedXmlBytes)
        return nullptr;
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return nullptr;
    return parseUntrustedXml(data.getData(), data.getSize());
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlBlock(const void* data, int sizeInBytes)
{
    constexpr uint32_t magicXmlNumber = 0x21324356; // "VC2!" little-endian
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magicXmlNumber)
        return nullptr;
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (length <= 0)
        return nullptr;
    size_t textLength = (size_t) juce::jmin(sizeInBytes - 8, (int) length);
    // JUCE reads the text as a C string: it ends at the first NUL.
    if (const void* nul = std::memchr(bytes + 8, 0, textLength))
        textLength = (size_t) (static_cast<const char*>(nul) - (bytes + 8));
    return parseUntrustedXml(bytes + 8, textLength);
}
