#pragma once
// The one way XML from outside the plug-in (host state, "Settings.xml",
// "MidiMap.xml", user map files) becomes a juce::XmlElement.
//
// JUCE's own XmlDocument is never given such text: it loops for ever on a
// processing instruction inside an element, reads past its buffer on invalid
// UTF-8 and unterminated character references, and recurses once per nesting
// level. Here pugixml (a non-recursive parser) reads the text, and the tree is
// copied into juce::XmlElement without recursion. Text is refused, as a whole,
// when it
//   - is longer than maxUntrustedXmlBytes,
//   - is not valid UTF-8 (an optional UTF-8 byte-order mark is skipped),
//   - is not well-formed XML, or holds a document type declaration,
//   - has not exactly one top-level element, or text outside it,
//   - nests elements deeper than maxUntrustedXmlDepth,
//   - has an element with more than maxUntrustedXmlAttributes attributes, the
//     same attribute twice, or a name that juce::XmlElement would not accept.
// The element names, attribute names and values, texts and their order are
// kept as written (character and entity references resolved), as the readers
// expect from JUCE's parser. Any thread but the audio thread.

#include <juce_core/juce_core.h>

#include <memory>

constexpr size_t maxUntrustedXmlBytes = 4 * 1024 * 1024;
constexpr int maxUntrustedXmlDepth = 32;
constexpr int maxUntrustedXmlAttributes = 64;

/** The document element, or nullptr when the text is refused. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml(const void* text, size_t numBytes);

/** The whole file read as above; nullptr when it cannot be read, is larger than
    maxUntrustedXmlBytes or is refused. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile(const juce::File& file);

/** The framework's binary XML block (juce::AudioProcessor::copyXmlToBinary):
    more than 8 bytes, the magic "VC2!", a length above 0 with its top bit
    clear, then the text, read up to min(length, sizeInBytes - 8) bytes and its
    first NUL. nullptr for anything else. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlBlock(const void* data, int sizeInBytes);

/** True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
    nothing above U+10FFFF). */
bool isValidUtf8(const char* text, size_t numBytes) noexcept;
