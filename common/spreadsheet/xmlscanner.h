#pragma once
// A small, strict, streaming XML reader for the large parts of a workbook (an .xlsx sheet and its
// shared strings, an .ods content), read as they are inflated and never held whole. It gives start
// tags with their attributes, end tags and character data; names are compared as written, with
// localName() for readers that ignore prefixes. A part that is not well-formed (a tag left open, a
// mismatched end tag, an unknown entity, text cut short) is an error naming the part, so a damaged
// part is never taken for a shorter sound one.
//
//     XmlScanner xml([&](char *buffer, qsizetype capacity) { return member.read(buffer, capacity); },
//                    QStringLiteral("xl/worksheets/sheet1.xml"));
//     while (xml.next() != XmlScanner::Token::End) ...

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Spreadsheet {

// Whether a name read is the given one, compared in place: the hot loops compare millions.
template <size_t N>
inline bool named(std::string_view name, const char (&expected)[N]) {
  if (name.size() != N - 1) return false;
  for (size_t i = 0; i + 1 < N; ++i)
    if (name[i] != expected[i]) return false;
  return true;
}

class XmlScanner {
 public:
  // Gives up to capacity bytes of the document, 0 at its end; may throw.
  using Source = std::function<qsizetype(char *buffer, qsizetype capacity)>;

  enum class Token { StartElement, EndElement, Text, End };

  XmlScanner(Source source, QString partName);

  // The next token. An empty element (<c/>) gives its start and then its end. Character data is
  // given only inside the root element; comments and processing instructions are passed over.
  Token next();

  // Of the current start or end element.
  std::string_view qualifiedName() const { return m_name; }
  std::string_view localName() const { return m_localName; }
  // Elements open around the current token (1 for the root's start and end tags).
  int depth() const { return m_depth; }

  // Attributes of the current start element; values as written (see decoded()).
  struct Attribute {
    std::string_view name;
    std::string_view local;  // the name without its prefix
    std::string_view value;
  };
  const std::vector<Attribute> &attributes() const { return m_attributes; }
  // The raw value of the attribute whose local name is given; found is set when it exists.
  std::string_view attribute(std::string_view localName, bool *found = nullptr) const;
  // The raw value of the attribute of exactly that qualified name.
  std::string_view qualifiedAttribute(std::string_view qualifiedName, bool *found = nullptr) const;

  // Character data of the current text token, entities and CDATA resolved, line ends as "\n".
  std::string_view text() const { return m_text; }

  // An attribute value with its references resolved; throws on an unknown one.
  std::string decoded(std::string_view raw) const;

  // Passes over the rest of the current start element, up to and including its end tag.
  void skipElement();

  // The character data of the current start element, up to and including its end tag; an
  // element inside it is an error. Valid until the next call.
  std::string_view readElementText();

  // For the current start element when all it holds is text in nested elements with no
  // attributes (<c ...><v>12</v></c>, path {"v"}; <c ...><is><t>ab</t></is></c>, path {"is", "t"}):
  // takes that text and the element's end tag in one step, the way large sheets are read fast.
  // Gives false, having taken nothing, for any other content.
  bool takeNestedText(std::initializer_list<std::string_view> path, std::string_view &text);

  // Throws the damaged-part error for content that is well-formed but makes no sense.
  [[noreturn]] void fail() const;

 private:
  enum class Scan { Emitted, Skipped, NeedMore };
  bool fill();
  Scan scanText();
  Scan scanMarkup(Token &token);
  Scan scanStartTag();
  Scan scanEndTag();
  static const char *scanTextFrom(const char *p, bool &plain);
  void setText(const char *begin, const char *end, bool plain);
  void seal();
  void decodeInto(std::string &out, const char *begin, const char *end, bool attribute) const;
  void checkDeclaration(std::string_view declaration) const;
  void pop(std::string_view name);
  qsizetype openCount() const { return qsizetype(m_open.size()); }

  Source m_source;
  QString m_part;
  std::vector<char> m_buffer;
  qsizetype m_pos = 0;  // next byte to scan
  qsizetype m_end = 0;  // end of the bytes read
  bool m_eof = false;
  bool m_started = false;

  std::string_view m_name;
  std::string_view m_localName;
  std::vector<Attribute> m_attributes;
  std::string_view m_text;
  std::string m_textStorage;  // text whose references were resolved
  bool m_pendingEnd = false;
  bool m_rootSeen = false;
  int m_depth = 0;
  // The open elements, each by the place of its name in the buffer, or in m_keptNames once the
  // buffer moved on past its start tag: the names are not copied for each element read.
  struct OpenElement {
    qsizetype at;
    quint32 size;
    bool kept;
  };
  std::vector<OpenElement> m_open;
  std::string m_keptNames;
};

}  // namespace Spreadsheet
