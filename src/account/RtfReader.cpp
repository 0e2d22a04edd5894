/*
 * Turns RTF bytes into paragraphs of formatted runs, and those into HTML. Parser walks the bytes
 * once and keeps a stack of group states: each opening brace pushes a copy and each closing brace
 * drops it, so a setting made inside a group ends with that group. Characters join the current
 * paragraph, and a new run starts whenever the group's format differs from the last run. A
 * paragraph mark moves the paragraph to the result, stamped with the alignment and spacing in
 * force at that mark. ToHtml writes one p element per paragraph with a span for each formatted
 * run, and Html chains the two steps.
 */
#include "account/RtfReader.h"

#include <QSet>
#include <cctype>

namespace {

// Kept inside run text for \line; Escape turns it into a br element.
constexpr char16_t kLineBreak = 0x2028;

// Windows-1252 in 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up at index c - 0x80, so 0x85 reads entry 5. Every other byte
// becomes the code point of the same number, so 0xE9 gives U+00E9.
QChar FromCp1252(unsigned char c) {
    if (c >= 0x80 && c < 0xA0)
        return QChar(kCp1252High[c - 0x80]);
    return QChar(char16_t(c));
}

// Destinations whose content is not text of the document.
const QSet<QByteArray>& SkippedDestinations() {
    // Matched against control words exactly, case included. A match marks the current group as
    // skipped, and nested groups inherit the mark through the copied state, so their text and
    // paragraph marks are dropped until the group closes.
    static const QSet<QByteArray> names = {"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "pict",
                                           "object",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "filetbl",
                                           "revtbl",
                                           "pgdsctbl",
                                           "mmathPr",
                                           "fldinst",
                                           "bkmkstart",
                                           "bkmkend",
                                           "nonshppict",
                                           "private",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "comment",
                                           "doccomm",
                                           "operator",
                                           "author",
                                           "title",
                                           "subject",
                                           "keywords",
                                           "xe",
                                           "tc",
                                           "txe",
                                           "template",
                                           "userprops",
                                           "wgrffmtfilter",
                                           "passwordhash"};
    return names;
}

// The formatting and reading mode of one brace group; settings flow into nested groups and end at
// the group's closing brace.
struct GroupState {
    RtfReader::Run format;
    RtfReader::Align align = RtfReader::Align::Left;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // Set by a listed destination, or by \* right after an opening brace. While it holds, Text and
    // EndParagraph do nothing.
    bool skip = false;
    int uc = 1; // characters that stand in for each \uN
};

class Parser {
public:
    // mIn refers to the caller's bytes, which must outlive the Parser; Parse keeps them alive for
    // the whole Run.
    explicit Parser(const QByteArray& rtf) : mIn(rtf) {}

    QList<RtfReader::Paragraph> Run() {
        mStack.append(GroupState());
        while (mPos < mIn.size()) {
            const char c = mIn.at(mPos++);
            if (c == '{') {
                GroupState inner = mStack.last();
                mStack.append(inner);
                mFallback = 0;
                mGroupStart = true;
                continue;
            }
            if (c == '}') {
                // A stray closing brace must not pop the document's own state.
                if (mStack.size() > 1)
                    mStack.removeLast();
                mFallback = 0;
                mGroupStart = false;
                continue;
            }
            if (c == '\\') {
                ControlWord();
                mGroupStart = false;
                continue;
            }
            mGroupStart = false;
            // Bare line ends are not text in RTF; only \par and the like, or an escaped line end,
            // close a paragraph.
            if (c == '\r' || c == '\n')
                continue;
            Text(FromCp1252(static_cast<unsigned char>(c)));
        }
        // A last paragraph without a closing mark is kept when it holds text. The empty one after
        // a final \par is not added.
        if (!mCurrent.runs.isEmpty())
            EndParagraph();
        return mParagraphs;
    }

private:
    GroupState& State() { return mStack.last(); }

    void Text(QChar ch) {
        // Pending fallback characters are counted off before the skip check, so they are used up
        // even inside a skipped group.
        if (mFallback > 0) {
            --mFallback;
            return;
        }
        if (State().skip)
            return;
        // A new run starts when the format changes: "a\b b" gives a plain run "a" and a bold run
        // "b".
        if (mCurrent.runs.isEmpty() || !mCurrent.runs.last().SameFormat(State().format)) {
            RtfReader::Run run = State().format;
            run.text.clear();
            mCurrent.runs.append(run);
        }
        mCurrent.runs.last().text.append(ch);
    }

    void EndParagraph() {
        // The paragraph takes its settings from the group open at the mark, not from where its
        // text began. In a skipped group the mark is ignored and mCurrent keeps collecting.
        if (State().skip)
            return;
        mCurrent.align = State().align;
        mCurrent.spaceBefore = State().spaceBefore;
        mCurrent.spaceAfter = State().spaceAfter;
        mCurrent.endFormat = State().format;
        mCurrent.endFormat.text.clear();
        mParagraphs.append(mCurrent);
        mCurrent = RtfReader::Paragraph();
    }

    // Reads at most 32 letters, then an optional signed number of at most 11 characters with the
    // sign counted, then one space that belongs to the word. For "\fs24 Hi" the word is fs, the
    // parameter 24, and mPos is left on "H". A non-letter after the backslash is a control symbol
    // instead.
    void ControlWord() {
        if (mPos >= mIn.size())
            return;
        const char c = mIn.at(mPos);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++mPos;
            ControlSymbol(c);
            return;
        }
        const qsizetype start = mPos;
        while (mPos < mIn.size() && mPos - start < 32 &&
               std::isalpha(static_cast<unsigned char>(mIn.at(mPos))))
            ++mPos;
        const QByteArray word = mIn.mid(start, mPos - start);
        bool hasParam = false;
        long param = 0;
        const qsizetype numberStart = mPos;
        if (mPos < mIn.size() && mIn.at(mPos) == '-')
            ++mPos;
        while (mPos < mIn.size() && mPos - numberStart < 11 &&
               std::isdigit(static_cast<unsigned char>(mIn.at(mPos))))
            ++mPos;
        // A lone "-" is no number: mPos goes back so that the "-" is read again as text.
        if (mPos > numberStart && !(mPos == numberStart + 1 && mIn.at(numberStart) == '-')) {
            hasParam = true;
            param = mIn.mid(numberStart, mPos - numberStart).toLong();
        } else {
            mPos = numberStart;
        }
        if (mPos < mIn.size() && mIn.at(mPos) == ' ')
            ++mPos;
        Apply(word, hasParam, param);
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\'': {
            // Up to two bytes are consumed even when they are not hex; then nothing is written.
            // "\'e9" gives 233, which becomes U+00E9.
            const QByteArray hex = mIn.mid(mPos, 2);
            mPos += hex.size();
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok)
                Text(FromCp1252(static_cast<unsigned char>(value)));
            return;
        }
        case '\\':
        case '{':
        case '}':
            Text(QLatin1Char(c));
            return;
        case '~':
            Text(QChar(0x00A0));
            return;
        case '_':
            Text(QChar(0x2011));
            return;
        case '-':
            return; // optional hyphen
        case '*':
            // Marks a destination that readers may ignore when they do not know it: we skip all.
            if (mGroupStart)
                State().skip = true;
            return;
        // An escaped line end counts as a paragraph mark, like \par.
        case '\r':
        case '\n':
            EndParagraph();
            return;
        case '\t':
            Text(QLatin1Char('\t'));
            return;
        default:
            return;
        }
    }

    void Apply(const QByteArray& word, bool hasParam, long param) {
        GroupState& s = State();
        // A bare word or a nonzero parameter means on: \b turns bold on, \b0 turns it off.
        const bool on = !hasParam || param != 0;
        if (word == "bin") {
            // Raw bytes follow; they may hold anything, braces included.
            if (hasParam && param > 0)
                mPos = qMin(mIn.size(), mPos + qsizetype(param));
            return;
        }
        if (SkippedDestinations().contains(word)) {
            s.skip = true;
            return;
        }
        if (word == "u") {
            long code = param;
            if (code < 0)
                code += 65536;
            if (hasParam && code >= 0 && code <= 0xFFFF)
                Text(QChar(char16_t(code)));
            mFallback = s.uc;
            return;
        }
        // Any other control word ends the fallback of a preceding \uN as one character.
        if (mFallback > 0) {
            --mFallback;
            return;
        }
        // \row ends a paragraph too, so a table row reads as one paragraph of tab-separated cells.
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            EndParagraph();
        } else if (word == "pard") {
            // \pard resets paragraph settings only; \plain below resets character format only.
            s.align = RtfReader::Align::Left;
            s.spaceBefore = 0;
            s.spaceAfter = 0;
        } else if (word == "plain") {
            s.format = RtfReader::Run();
        } else if (word == "b") {
            s.format.bold = on;
        } else if (word == "i") {
            s.format.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "uldash" ||
                   word == "ulw" || word == "ulth") {
            s.format.underline = on;
        } else if (word == "ulnone") {
            s.format.underline = false;
        } else if (word == "fs") {
            // A size outside 1..3999 half-points leaves the size as it was, whereas \sb and \sa
            // below fall back to 0.
            if (hasParam && param > 0 && param < 4000)
                s.format.halfPoints = int(param);
        } else if (word == "uc") {
            if (hasParam && param >= 0 && param < 16)
                s.uc = int(param);
        } else if (word == "ql") {
            s.align = RtfReader::Align::Left;
        } else if (word == "qc") {
            s.align = RtfReader::Align::Center;
        } else if (word == "qr") {
            s.align = RtfReader::Align::Right;
        } else if (word == "qj") {
            s.align = RtfReader::Align::Justify;
        } else if (word == "sb") {
            s.spaceBefore = hasParam && param > 0 && param < 32000 ? int(param) : 0;
        } else if (word == "sa") {
            s.spaceAfter = hasParam && param > 0 && param < 32000 ? int(param) : 0;
        } else if (word == "tab" || word == "cell") {
            Text(QLatin1Char('\t'));
        } else if (word == "line") {
            Text(QChar(kLineBreak));
        } else if (word == "emdash") {
            Text(QChar(0x2014));
        } else if (word == "endash") {
            Text(QChar(0x2013));
        } else if (word == "bullet") {
            Text(QChar(0x2022));
        } else if (word == "lquote") {
            Text(QChar(0x2018));
        } else if (word == "rquote") {
            Text(QChar(0x2019));
        } else if (word == "ldblquote") {
            Text(QChar(0x201C));
        } else if (word == "rdblquote") {
            Text(QChar(0x201D));
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            Text(QLatin1Char(' '));
        }
    }

    const QByteArray& mIn;
    qsizetype mPos = 0;
    QList<GroupState> mStack;
    QList<RtfReader::Paragraph> mParagraphs;
    RtfReader::Paragraph mCurrent;
    int mFallback = 0;
    bool mGroupStart = false;
};

// Escapes the four characters that matter in HTML text and attribute values, and turns kLineBreak
// into a line break. Tabs pass through and show because each paragraph uses pre-wrap.
QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case kLineBreak:
            out += QStringLiteral("<br />");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Gives an empty string for a plain run with no size, and ToHtml then writes that run's text
// without a span. Half-points are halved, so \fs21 gives 10.5pt.
QString SpanStyle(const RtfReader::Run& run) {
    QString style;
    if (run.bold)
        style += QStringLiteral("font-weight:bold;");
    if (run.italic)
        style += QStringLiteral("font-style:italic;");
    if (run.underline)
        style += QStringLiteral("text-decoration:underline;");
    if (run.halfPoints > 0)
        style += QStringLiteral("font-size:%1pt;").arg(run.halfPoints / 2.0);
    return style;
}

} // namespace

// The text of all runs joined, with formats dropped. Tabs and kLineBreak characters stay in.
QString RtfReader::Paragraph::text() const {
    QString out;
    for (const Run& run : runs)
        out += run.text;
    return out;
}

Outcome<QList<RtfReader::Paragraph>> RtfReader::Parse(const QByteArray& rtf) {
    // trimmed allows whitespace before "{\rtf". Past that check nothing else is checked, and a
    // cut-off document still succeeds with what was read.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return Outcome<QList<Paragraph>>::Failed(QStringLiteral("not an RTF document"));
    return Parser(rtf).Run();
}

QString RtfReader::ToHtml(const QList<Paragraph>& paragraphs) {
    QString html = QStringLiteral("<html><body>");
    for (const Paragraph& p : paragraphs) {
        // Any value other than Center, Right or Justify is written as left.
        const char* align = p.align == Align::Center    ? "center"
                            : p.align == Align::Right   ? "right"
                            : p.align == Align::Justify ? "justify"
                                                        : "left";
        // Qt's rich text takes margins in pixels only: twips / 15 at 96 dots per inch.
        html += QStringLiteral("<p align=\"%1\" style=\"margin-top:%2px; margin-bottom:%3px; "
                               "margin-left:0px; margin-right:0px; white-space:pre-wrap;\">")
                    .arg(QLatin1String(align))
                    .arg(qRound(p.spaceBefore / 15.0))
                    .arg(qRound(p.spaceAfter / 15.0));
        if (p.runs.isEmpty()) {
            // An empty paragraph keeps the height of a line in its own size.
            html += QStringLiteral("<span style=\"%1\">&#160;</span>").arg(SpanStyle(p.endFormat));
        }
        for (const Run& run : p.runs) {
            const QString style = SpanStyle(run);
            // Plain unsized runs go in as bare escaped text, so neighbouring plain runs join
            // without markup.
            if (style.isEmpty())
                html += Escape(run.text);
            else
                html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, Escape(run.text));
        }
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

Outcome<QString> RtfReader::Html(const QByteArray& rtf) {
    const Outcome<QList<Paragraph>> paragraphs = Parse(rtf);
    // A failure from Parse passes its message on unchanged; parsed paragraphs always convert.
    if (!paragraphs)
        return Outcome<QString>::Failed(paragraphs.Error());
    return ToHtml(paragraphs.Value());
}
