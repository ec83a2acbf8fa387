#include "PageCall.h"

#include <QJsonDocument>
#include <QWebEnginePage>

namespace bridge {
namespace {

// The script that calls a global function of the page with one argument, around where the argument goes: a
// JavaScript expression that holds no code of its own. Its answer is an explicit status: runJavaScript gives the
// same empty value for undefined and for an exception.
struct CallAround
{
    QString before;
    QString after;
};

CallAround callAround(const QString& function)
{
    return {QStringLiteral("(function (arg) {"
                           " if (typeof %1 !== 'function') return 'missing';"
                           " try { %1(arg); return 'ok'; } catch (e) { return 'threw'; }"
                           "})(")
                .arg(function),
            QStringLiteral(")")};
}

// What a character in a double-quoted JavaScript string literal must be written as; null for itself.
QLatin1StringView escapeFor(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
        return QLatin1StringView("\\\\");
    case u'"':
        return QLatin1StringView("\\\"");
    case u'\n':
        return QLatin1StringView("\\n");
    case u'\r':
        return QLatin1StringView("\\r");
    case 0x2028:
        return QLatin1StringView("\\u2028");
    case 0x2029:
        return QLatin1StringView("\\u2029");
    }
    return {};
}

// The call with the text as one double-quoted JavaScript string literal, made in one allocation. Only what could
// end the literal or change its meaning is escaped (a backslash, a double quote, the line terminators); every
// other character, control characters included, stands as itself, which a string literal allows. So nothing in
// the text can run as script, and a text of control characters keeps its size: as JSON it took six bytes each,
// in several copies, some gigabytes for the largest answer.
QString callWithLiteral(const CallAround& call, QStringView text)
{
    qsizetype size = call.before.size() + text.size() + 2 + call.after.size();
    for (const QChar c : text) {
        if (const QLatin1StringView escape = escapeFor(c); !escape.isNull())
            size += escape.size() - 1;
    }
    QString script;
    script.reserve(size);
    script += call.before;
    script += u'"';
    for (const QChar c : text) {
        if (const QLatin1StringView escape = escapeFor(c); escape.isNull())
            script += c;
        else
            script += escape;
    }
    script += u'"';
    script += call.after;
    return script;
}

// Where the pieces of a long text wait in the page until the call that joins them.
const QString PiecesHolder = QStringLiteral("window.__quendrixBodyPieces");

// A script literal costs the page more than its length: one of 35 million Chinese characters took 6.8 s to compile,
// the same text in 35 pieces 1.2 s in all. A long text goes in pieces of this many UTF-16 units (the page joins
// the halves of a surrogate pair that a cut parts).
constexpr qsizetype PieceLength = 1000 * 1000;

QList<QStringView> piecesOf(QStringView text)
{
    QList<QStringView> pieces;
    while (text.size() > PieceLength) {
        pieces.append(text.first(PieceLength));
        text = text.sliced(PieceLength);
    }
    pieces.append(text);
    return pieces;
}

} // namespace

void CallWriteBody(QWebEnginePage& page, const QByteArray& text, std::function<void(bool ok)> answered,
                   const std::function<void()>& tookPiece)
{
    CallWithText(page, QStringLiteral("writebody"), text, std::move(answered), tookPiece);
}

void CallWithText(QWebEnginePage& page, const QString& function, const QByteArray& utf8Text,
                  std::function<void(bool ok)> answered, const std::function<void()>& tookPiece)
{
    const QString text = QString::fromUtf8(utf8Text);
    const QList<QStringView> pieces = piecesOf(text);
    const CallAround call = callAround(function);
    if (pieces.size() == 1) {
        page.runJavaScript(callWithLiteral(call, text), 0, [answered = std::move(answered)](const QVariant& status) {
            answered(status.toString() == QLatin1String("ok"));
        });
        return;
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const CallAround keep{i == 0 ? PiecesHolder + QStringLiteral(" = [") : PiecesHolder + QStringLiteral(".push("),
                              i == 0 ? QStringLiteral("]; 0") : QStringLiteral("); 0")};
        page.runJavaScript(callWithLiteral(keep, pieces.at(i)), 0, [tookPiece](const QVariant&) {
            if (tookPiece)
                tookPiece();
        });
    }
    // The pieces go when they are joined; a page that lost them (it was loaded again) is handed what is left.
    const QString joined =
        QStringLiteral("(function () { const pieces = %1 || []; delete %1; return pieces.join(''); })()")
            .arg(PiecesHolder);
    page.runJavaScript(call.before + joined + call.after, 0, [answered = std::move(answered)](const QVariant& status) {
        answered(status.toString() == QLatin1String("ok"));
    });
}

void CallWriteStatus(QWebEnginePage& page, const QJsonObject& status)
{
    const CallAround call = callAround(QStringLiteral("writestatus"));
    const QByteArray object = QJsonDocument(status).toJson(QJsonDocument::Compact);
    page.runJavaScript(call.before + QString::fromUtf8(object) + call.after);
}

} // namespace bridge
