#pragma once

#include "base/Outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A small reader for the RTF the program ships (the licence agreement): paragraphs with
// alignment and spacing, bold, italic, underline, font sizes, \'hh (Windows-1252), \uN, \tab and
// \line. Tables, pictures, fonts, colours and every other destination are skipped.
class RtfReader {
public:
    struct Run {
        QString text; // "\t" for \tab, U+2028 for \line
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int halfPoints = 0; // \fsN; 0 when the text never set a size
        bool SameFormat(const Run& other) const {
            return bold == other.bold && italic == other.italic && underline == other.underline &&
                   halfPoints == other.halfPoints;
        }
    };
    enum class Align { Left, Center, Right, Justify };
    struct Paragraph {
        QList<Run> runs;
        Align align = Align::Left;
        int spaceBefore = 0; // twips
        int spaceAfter = 0;  // twips
        Run endFormat;       // the character format at the paragraph mark (sizes empty lines)
        QString text() const;
    };

    // Reads `rtf`; a failure when it does not begin as an RTF document ("{\rtf"). A truncated
    // document gives what was read.
    static Outcome<QList<Paragraph>> Parse(const QByteArray& rtf);
    // HTML for a rich-text view (QTextBrowser): one <p> per paragraph, spans for the formats.
    static QString ToHtml(const QList<Paragraph>& paragraphs);
    static Outcome<QString> Html(const QByteArray& rtf);
};
