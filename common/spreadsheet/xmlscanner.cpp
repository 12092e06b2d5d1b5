/*
 * Pulls tokens (start tags, end tags, text and the end) from an XML workbook part that a Source
 * callable delivers in chunks, throwing an Error through fail() on anything malformed. next()
 * passes the byte at m_pos to scanText or scanMarkup. When a token runs into the sentinel, they
 * return NeedMore; next then calls fill(), which moves the unread bytes to the front, reads more
 * and scans the token again from its start. Names, attributes and text are views into the buffer
 * or into m_textStorage, so they hold only until the next call that reads or decodes. A stack of
 * open-element offsets makes each end tag match its start.
 */
#include "common/spreadsheet/xmlscanner.h"

#include "common/spreadsheet/error.h"

#include <array>
#include <cstring>

namespace Spreadsheet {

namespace {

// The buffer is allocated one byte larger than this, for the sentinel.
constexpr qsizetype initialBuffer = 512 * 1024;
// No single tag or text of a workbook part comes near this; past it the part is damaged.
constexpr qsizetype largestToken = 64 << 20;

// What each byte is to the scanner, looked up instead of compared: the scanner reads every byte.
// The buffer always ends with a '<' after its last byte read, which stops every scan (see seal()),
// so the loops test no bounds.
enum : quint8 { space = 1, nameStop = 2, valueStop = 4, textStop = 8 };
constexpr auto byteClasses = [] {
  std::array<quint8, 256> classes{};
  // Blanks also end names; '\r' also gets textStop below, so that line ends in text are
  // normalized.
  for (const char c : {' ', '\n', '\r', '\t'}) classes[quint8(c)] = space | nameStop;
  // ':' ends a name only so that scanName can note where the local part begins.
  for (const char c : {'>', '/', '=', ':'}) classes[quint8(c)] |= nameStop;
  for (const char c : {'"', '\''}) classes[quint8(c)] |= valueStop;
  for (const char c : {'&', '\r'}) classes[quint8(c)] |= textStop;
  // '<' stops names, attribute values and text alike, so both a real tag and the sentinel end each
  // scan; it is never a blank.
  classes[quint8('<')] = nameStop | valueStop | textStop;
  return classes;
}();

inline bool is(char c, quint8 what) { return byteClasses[quint8(c)] & what; }

inline bool isSpace(char c) { return is(c, space); }

// Whether the bytes at p are the name; names are a few letters, compared in place.
inline bool sameBytes(const char *p, std::string_view name) {
  // Reads name.size() bytes from p with no bound of its own: every caller first checks that that
  // many bytes were read.
  for (size_t i = 0; i < name.size(); ++i)
    if (p[i] != name[i]) return false;
  return true;
}

// Passes a name from p, noting where its local part starts: gives the byte after it.
inline const char *scanName(const char *p, const char *&local) {
  // Each ':' moves local past it, so for "r:id" local ends at "id". The scan stops at a blank,
  // '>', '/', '=' or '<' (the sentinel included), so callers compare the result with the buffer
  // end to detect a cut-off name.
  local = p;
  while (true) {
    while (!is(*p, nameStop)) ++p;
    if (*p != ':') return p;
    local = ++p;
  }
}

// A range shorter than what gives nullptr without searching; callers read nullptr as needing more
// input.
const char *find(const char *begin, const char *end, std::string_view what) {
  if (end - begin < qsizetype(what.size())) return nullptr;
  const void *found = memmem(begin, size_t(end - begin), what.data(), what.size());
  return static_cast<const char *>(found);
}

// Encodes c as one to four UTF-8 bytes; for example 0xE9 gives 0xC3 0xA9. decodeInto passes only
// values up to 0x10FFFF outside the surrogate range.
void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

XmlScanner::XmlScanner(Source source, QString partName)
    : m_source(std::move(source)), m_part(std::move(partName)), m_buffer(initialBuffer + 1) {
  seal();
}

// The byte at m_end never holds input: the buffer is kept one byte longer than its capacity, so
// this write stays inside it.
void XmlScanner::seal() { m_buffer[size_t(m_end)] = '<'; }

// Every malformed or truncated case leaves the scanner through this throw, with a message naming
// the part.
void XmlScanner::fail() const {
  throw Error(QStringLiteral("o arquivo está danificado: a parte %1 está incompleta ou malformada.").arg(m_part));
}

namespace {}  // namespace

// Matches by local name, so "r:id" answers to "id", but skips namespace declarations. Only the
// latest start tag's attributes are held; duplicates are not checked and the first wins. The value
// is raw, and decoded() resolves its references.
std::string_view XmlScanner::attribute(std::string_view localName, bool *found) const {
  for (const Attribute &a : m_attributes) {
    if (a.local == localName && a.name.substr(0, 6) != "xmlns:") {
      if (found) *found = true;
      return a.value;
    }
  }
  if (found) *found = false;
  return {};
}

// Compares the whole name, prefix included, such as "r:id"; namespace declarations are not skipped
// here.
std::string_view XmlScanner::qualifiedAttribute(std::string_view qualifiedName, bool *found) const {
  for (const Attribute &a : m_attributes)
    if (a.name == qualifiedName) {
      if (found) *found = true;
      return a.value;
    }
  if (found) *found = false;
  return {};
}

// Attribute mode also turns tabs and line ends into spaces, so "a\tb" gives "a b".
std::string XmlScanner::decoded(std::string_view raw) const {
  std::string out;
  decodeInto(out, raw.data(), raw.data() + raw.size(), true);
  return out;
}

// Returns true only if at least one byte was read. It first discards everything before m_pos,
// which invalidates every view into the buffer handed out so far.
bool XmlScanner::fill() {
  if (m_eof) return false;
  if (m_pos > 0) {
    // the names of open elements whose start tags are about to go, kept aside
    for (OpenElement &open : m_open) {
      // Copies are appended outermost first, so m_keptNames stays in stack order and pop() can
      // just truncate it.
      if (open.kept) continue;
      if (open.at < m_pos) {
        const qsizetype at = qsizetype(m_keptNames.size());
        m_keptNames.append(m_buffer.data() + open.at, open.size);
        open = {at, open.size, true};
      } else {
        open.at -= m_pos;
      }
    }
    // Keeps only [m_pos, m_end), so a token that ran into the sentinel is scanned again from its
    // first byte.
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, size_t(m_end - m_pos));
    m_end -= m_pos;
    m_pos = 0;
  }
  const qsizetype capacity = qsizetype(m_buffer.size()) - 1;  // the last byte is for the sentinel
  // Full only when one unfinished token spans the whole buffer: capacity doubles, 524288 to
  // 1048576 and so on, until largestToken is reached and the part is rejected.
  if (m_end == capacity) {
    if (capacity >= largestToken) fail();
    m_buffer.resize(size_t(capacity) * 2 + 1);
  }
  // Zero or a negative count is taken as the end of input.
  const qsizetype n = m_source(m_buffer.data() + m_end, qsizetype(m_buffer.size()) - 1 - m_end);
  if (n <= 0) {
    m_eof = true;
    seal();
    return false;
  }
  m_end += n;
  seal();
  // Checked once, as soon as three bytes are in; a UTF-8 byte order mark is stepped over by moving
  // m_pos past it.
  if (!m_started && m_end >= 3) {
    m_started = true;
    const unsigned char *b = reinterpret_cast<const unsigned char *>(m_buffer.data());
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      m_pos = 3;  // UTF-8 byte order mark
    else if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))
      fail();  // UTF-16: not what workbook writers use, and not read here
  }
  return true;
}

// Start and end tokens set m_depth to the open count including their own element; text gets its
// parent's. For <a><b>x</b></a> the depths are a 1, b 2, x 2, /b 2, /a 1. A self-closing tag
// yields StartElement now and EndElement on the next call.
XmlScanner::Token XmlScanner::next() {
  if (m_pendingEnd) {
    m_pendingEnd = false;
    m_depth = int(openCount());
    pop(m_name);
    return Token::EndElement;
  }
  while (true) {
    // With input exhausted, an empty part or one with elements still open is damaged.
    if (m_pos == m_end && !fill()) {
      if (openCount() > 0 || !m_rootSeen) fail();
      return Token::End;
    }
    Token token = Token::Text;
    // A scanner returning NeedMore leaves m_pos untouched, so after fill() the same token is
    // retried.
    const Scan scan = m_buffer[size_t(m_pos)] == '<' ? scanMarkup(token) : scanText();
    if (scan == Scan::Emitted) return token;
    if (scan == Scan::NeedMore && !fill()) {
      if (m_buffer[size_t(m_pos)] == '<') fail();  // a tag cut short
      // text at the very end: scanned again, now knowing there is no more
    }
  }
}

// The text from begin up to the next '<' (the sentinel at the latest), and whether it holds
// references or carriage returns to resolve.
const char *XmlScanner::scanTextFrom(const char *p, bool &plain) {
  // plain stays true only if no '&' or '\r' appears, letting setText hand out a view into the
  // buffer.
  plain = true;
  while (true) {
    while (!is(*p, textStop)) ++p;
    if (*p == '<') return p;
    plain = false;
    ++p;
  }
}

// Decoding is in text mode: "a\r\nb" becomes "a\nb" and "&amp;" becomes "&".
void XmlScanner::setText(const char *begin, const char *end, bool plain) {
  if (plain) {
    m_text = std::string_view(begin, size_t(end - begin));
    return;
  }
  m_textStorage.clear();
  decodeInto(m_textStorage, begin, end, false);
  m_text = m_textStorage;
}

XmlScanner::Scan XmlScanner::scanText() {
  const char *begin = m_buffer.data() + m_pos;
  const char *end = m_buffer.data() + m_end;
  bool plain = true;
  const char *lt = scanTextFrom(begin, plain);
  // Text reaching the sentinel may continue in the next chunk, so it is emitted only when a real
  // '<' ends it or input is over; a text run must therefore fit the buffer like any token.
  if (lt == end && !m_eof) return Scan::NeedMore;
  m_pos = lt - m_buffer.data();
  if (openCount() == 0) {
    for (const char *p = begin; p < lt; ++p)
      if (!isSpace(*p)) fail();  // only blanks around the root element
    return Scan::Skipped;
  }
  setText(begin, lt, plain);
  m_depth = int(openCount());
  return Scan::Emitted;
}

XmlScanner::Scan XmlScanner::scanMarkup(Token &token) {
  const char *p = m_buffer.data() + m_pos;
  const char *end = m_buffer.data() + m_end;
  // Two bytes are needed to tell the kinds of markup apart; a lone '<' also looks like the
  // sentinel.
  if (end - p < 2) return Scan::NeedMore;
  if (p[1] == '/') {
    token = Token::EndElement;
    return scanEndTag();
  }
  if (p[1] == '?') {
    const char *close = find(p + 2, end, "?>");
    if (!close) return Scan::NeedMore;
    const std::string_view body(p + 2, size_t(close - p - 2));
    // Only the XML declaration, "xml" followed by a blank or nothing, is checked;
    // "<?xml-stylesheet ...?>" is just skipped.
    if (body.substr(0, 3) == "xml" && (body.size() == 3 || isSpace(body[3]))) checkDeclaration(body);
    m_pos = close + 2 - m_buffer.data();
    return Scan::Skipped;
  }
  if (p[1] == '!') {
    // Nine bytes is the length of "<![CDATA["; with fewer left at the end of input the part is
    // rejected.
    if (end - p < 9) return m_eof ? (fail(), Scan::NeedMore) : Scan::NeedMore;
    if (std::memcmp(p, "<!--", 4) == 0) {
      const char *close = find(p + 4, end, "-->");
      if (!close) return Scan::NeedMore;
      m_pos = close + 3 - m_buffer.data();
      return Scan::Skipped;
    }
    // CDATA is taken literally, with line ends normalized and no references resolved: "a\r\nb"
    // gives "a\nb". It is a Text token of its own, so text next to it arrives in several tokens.
    if (std::memcmp(p, "<![CDATA[", 9) == 0) {
      const char *close = find(p + 9, end, "]]>");
      if (!close) return Scan::NeedMore;
      if (openCount() == 0) fail();
      m_textStorage.clear();
      for (const char *c = p + 9; c < close; ++c) {
        if (*c == '\r') {
          m_textStorage += '\n';
          if (c + 1 < close && c[1] == '\n') ++c;
        } else {
          m_textStorage += *c;
        }
      }
      m_text = m_textStorage;
      m_depth = int(openCount());
      m_pos = close + 3 - m_buffer.data();
      token = Token::Text;
      return Scan::Emitted;
    }
    fail();  // a document type declaration: workbook parts have none, and its entities would change the text
  }
  token = Token::StartElement;
  return scanStartTag();
}

// Blanks are allowed before '>', as in "</row >"; pop() checks that the name matches the innermost
// open element.
XmlScanner::Scan XmlScanner::scanEndTag() {
  const char *p = m_buffer.data() + m_pos;
  const char *end = m_buffer.data() + m_end;
  const char *local = nullptr;
  const char *nameEnd = scanName(p + 2, local);
  const char *gt = nameEnd;
  while (isSpace(*gt)) ++gt;
  if (gt == end) return Scan::NeedMore;
  if (*gt != '>' || nameEnd == p + 2 || openCount() == 0) fail();
  m_name = std::string_view(p + 2, size_t(nameEnd - p - 2));
  m_localName = std::string_view(local, size_t(nameEnd - local));
  m_depth = int(openCount());
  pop(m_name);
  m_pos = gt + 1 - m_buffer.data();
  return Scan::Emitted;
}

XmlScanner::Scan XmlScanner::scanStartTag() {
  const char *p = m_buffer.data() + m_pos;
  const char *end = m_buffer.data() + m_end;
  const char *local = nullptr;
  const char *q = scanName(p + 1, local);
  if (q == end) return Scan::NeedMore;
  // Rejects an empty name, a name ending in ':' (empty local part), and a name cut off by '<' or
  // followed directly by '='.
  if (q == p + 1 || local == q || *q == '<' || *q == '=') fail();
  const std::string_view name(p + 1, size_t(q - p - 1));
  const std::string_view localName(local, size_t(q - local));
  // Cleared on every pass, so a rescan after NeedMore starts afresh and attribute() sees only this
  // tag's attributes.
  m_attributes.clear();
  bool empty = false;
  while (true) {
    // before marks where blanks would start, so a="1"b="2" is caught below.
    const char *before = q;
    while (isSpace(*q)) ++q;
    if (q == end) return Scan::NeedMore;
    if (*q == '>') {
      ++q;
      break;
    }
    if (*q == '/') {
      if (q + 1 == end) return Scan::NeedMore;
      if (q[1] != '>') fail();
      q += 2;
      empty = true;
      break;
    }
    if (q == before) fail();  // attributes are set apart by blanks
    const char *attributeName = q;
    const char *attributeLocal = nullptr;
    q = scanName(q, attributeLocal);
    if (q == end) return Scan::NeedMore;
    if (q == attributeName || attributeLocal == q || *q == '<') fail();
    const std::string_view attributeView(attributeName, size_t(q - attributeName));
    const std::string_view attributeLocalView(attributeLocal, size_t(q - attributeLocal));
    while (isSpace(*q)) ++q;
    if (q == end) return Scan::NeedMore;
    if (*q != '=') fail();
    ++q;
    while (isSpace(*q)) ++q;
    if (q == end) return Scan::NeedMore;
    const char quote = *q;
    if (quote != '"' && quote != '\'') fail();
    const char *valueBegin = ++q;
    while (true) {
      while (!is(*q, valueStop)) ++q;
      if (*q == quote || *q == '<') break;
      ++q;  // the other quote
    }
    if (q == end) return Scan::NeedMore;
    if (*q == '<') fail();
    m_attributes.push_back({attributeView, attributeLocalView, std::string_view(valueBegin, size_t(q - valueBegin))});
    ++q;
  }
  if (openCount() == 0 && m_rootSeen) fail();  // a second root element
  m_rootSeen = true;
  // Recorded as offset and length, not a view, because fill() moves the bytes.
  m_open.push_back({name.data() - m_buffer.data(), quint32(name.size()), false});
  m_name = name;
  m_localName = localName;
  m_depth = int(openCount());
  // A self-closing tag is still pushed, so the EndElement from the next call pops it like any
  // other.
  m_pendingEnd = empty;
  m_pos = q - m_buffer.data();
  return Scan::Emitted;
}

void XmlScanner::pop(std::string_view name) {
  // an end tag must close the element last opened
  const OpenElement open = m_open.back();
  if (open.size != name.size()) fail();
  // A kept name is the last one in m_keptNames, so truncating to its offset removes exactly it.
  const char *started = open.kept ? m_keptNames.data() + open.at : m_buffer.data() + open.at;
  for (size_t i = 0; i < name.size(); ++i)
    if (started[i] != name[i]) fail();
  if (open.kept) m_keptNames.resize(size_t(open.at));
  m_open.pop_back();
}

void XmlScanner::skipElement() {
  if (m_pendingEnd) {
    next();
    return;
  }
  // target is the open count once the current element has closed (2 for an element at depth 3), so
  // deeper end tags don't stop the loop.
  const qsizetype target = openCount() - 1;
  while (true) {
    const Token token = next();
    if (token == Token::EndElement && openCount() == target) return;
  }
}

// Called right after a StartElement: returns the element's text and consumes its end tag, and a
// child element fails. A self-closing element gives empty text.
std::string_view XmlScanner::readElementText() {
  if (m_pendingEnd) {
    next();
    return {};
  }
  // Nearly always the text and the end tag are both in the buffer: taken in one step.
  const std::string_view name = m_name;
  const char *begin = m_buffer.data() + m_pos;
  const char *end = m_buffer.data() + m_end;
  bool plain = true;
  const char *lt = scanTextFrom(begin, plain);
  // end - lt must exceed name.size() + 2 so the byte tested for '>' was really read; a sentinel at
  // lt gives 0 and falls through, as does a blank before '>'.
  if (end - lt > qsizetype(name.size()) + 2 && lt[1] == '/' && lt[2 + name.size()] == '>' && sameBytes(lt + 2, name)) {
    const char *close = lt + 2 + name.size();
    setText(begin, lt, plain);
    m_pos = close + 1 - m_buffer.data();
    m_depth = int(openCount());
    pop(name);
    return m_text;
  }
  // The general case covers text split across chunks, CDATA or comments: "a<!--x-->b" is joined
  // into "ab".
  std::string text;
  const qsizetype depth = openCount();
  while (true) {
    const Token token = next();
    if (token == Token::Text)
      text.append(m_text);
    else if (token == Token::StartElement)
      fail();
    else if (token == Token::EndElement && openCount() == depth - 1)
      break;
  }
  m_textStorage = std::move(text);
  m_text = m_textStorage;
  return m_text;
}

// At the current start tag, tries to take a fixed nest in place, such as <is><t>text</t></is></c>
// for path {is, t} after <c>, with bare inner tags all already read. On mismatch it returns false
// having consumed nothing. Inner elements never enter m_open; only the current element is popped.
bool XmlScanner::takeNestedText(std::initializer_list<std::string_view> path, std::string_view &text) {
  if (m_pendingEnd) return false;
  const char *end = m_buffer.data() + m_end;
  const char *p = m_buffer.data() + m_pos;
  // <is><t>
  for (const std::string_view name : path) {
    if (end - p < qsizetype(name.size()) + 2 || p[0] != '<' || p[1 + name.size()] != '>' || !sameBytes(p + 1, name))
      return false;
    p += name.size() + 2;
  }
  bool plain = true;
  const char *textBegin = p;
  p = scanTextFrom(p, plain);
  const char *textEnd = p;
  // </t></is></c>
  auto closes = [&](std::string_view name) {
    if (end - p < qsizetype(name.size()) + 3 || p[1] != '/' || p[2 + name.size()] != '>' || !sameBytes(p + 2, name))
      return false;
    p += name.size() + 3;
    return true;
  };
  for (auto name = std::rbegin(path); name != std::rend(path); ++name)
    if (!closes(*name)) return false;
  const std::string_view element = m_name;
  if (!closes(element)) return false;
  setText(textBegin, textEnd, plain);
  text = m_text;
  m_pos = p - m_buffer.data();
  m_depth = int(openCount());
  pop(element);
  return true;
}

// A declaration with no encoding is accepted. Otherwise the text between the first quote after
// "encoding" and the next quote of the same kind is compared without case: 'UTF-8' passes.
void XmlScanner::checkDeclaration(std::string_view declaration) const {
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return;
  size_t q = declaration.find_first_of("\"'", at);
  if (q == std::string_view::npos) fail();
  const size_t close = declaration.find(declaration[q], q + 1);
  if (close == std::string_view::npos) fail();
  const QString encoding = QString::fromLatin1(declaration.data() + q + 1, qsizetype(close - q - 1)).toLower();
  if (encoding != u"utf-8" && encoding != u"utf8") fail();  // the bytes would be read as the wrong letters
}

// In attribute mode CR, CR LF, LF and TAB each become one space; in text mode CR and CR LF become
// LF. The output never exceeds the input length, so one reservation covers it.
void XmlScanner::decodeInto(std::string &out, const char *begin, const char *end, bool attribute) const {
  out.reserve(out.size() + size_t(end - begin));
  for (const char *p = begin; p < end; ++p) {
    const char c = *p;
    if (c == '\r') {
      if (p + 1 < end && p[1] == '\n') ++p;
      out += attribute ? ' ' : '\n';
    } else if (attribute && (c == '\n' || c == '\t')) {
      out += ' ';
    } else if (c != '&') {
      out += c;
    } else {
      // The ';' must lie within 12 bytes of the '&', so at most ten characters lie between them,
      // enough for "&#x10FFFF;"; a bare '&' fails.
      const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(std::min<qsizetype>(end - p, 12))));
      if (!semicolon) fail();
      const std::string_view name(p + 1, size_t(semicolon - p - 1));
      if (name == "lt")
        out += '<';
      else if (name == "gt")
        out += '>';
      else if (name == "amp")
        out += '&';
      else if (name == "quot")
        out += '"';
      else if (name == "apos")
        out += '\'';
      else if (name.size() > 1 && name[0] == '#') {
        // Only a lowercase 'x' marks hex; "&#233;" and "&#xE9;" both give 233, written as 0xC3
        // 0xA9.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) fail();
        char32_t code = 0;
        for (const char d : digits) {
          int value;
          if (d >= '0' && d <= '9')
            value = d - '0';
          else if (hex && d >= 'a' && d <= 'f')
            value = d - 'a' + 10;
          else if (hex && d >= 'A' && d <= 'F')
            value = d - 'A' + 10;
          else
            fail();
          code = code * (hex ? 16 : 10) + char32_t(value);
          // Checked after every digit, so code never overflows however many digits follow.
          if (code > 0x10FFFF) fail();
        }
        // NUL and UTF-16 surrogate halves are rejected.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) fail();
        appendUtf8(out, code);
      } else {
        fail();
      }
      p = semicolon;
    }
  }
}

}  // namespace Spreadsheet
