#include "OutputLine.h"

#include "payload/ControlCharacters.h"

#include <system_error>
#include <thread>

namespace cli {
namespace {

constexpr uchar C1Lead = 0xC2; // UTF-8 of U+0080 to U+00BF, the C1 controls among them

// The first byte in [from, until) that needs a change: a C0 control, DEL, or the lead byte of a C1 control; `until`
// where there is none.
qsizetype findNext(const QByteArray& text, qsizetype from, qsizetype until)
{
    return payload::FirstControlCharacter(text.constData(), from, until, text.size());
}

qsizetype findNext(const QByteArray& text, qsizetype from)
{
    return findNext(text, from, text.size());
}

// The first byte to change, a long text searched in two halves on two threads.
qsizetype firstToChange(const QByteArray& text, qsizetype twoFrom)
{
    const qsizetype size = text.size();
    if (size < twoFrom)
        return findNext(text, 0);
    const qsizetype middle = size / 2;
    qsizetype second = size;
    std::thread other;
    try {
        other = std::thread([&] { second = findNext(text, middle, size); });
    } catch (const std::system_error&) {
        return findNext(text, 0);
    }
    const qsizetype first = findNext(text, 0, middle);
    other.join();
    return first < middle ? first : second;
}

void appendEscape(QByteArray& out, uint code)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', Hex[(code >> 4) & 0xF], Hex[code & 0xF]};
    out.append(escape, sizeof escape);
}

} // namespace

void KeepOnOneLine(QByteArray& text, qsizetype twoFrom)
{
    qsizetype at = firstToChange(text, twoFrom);
    if (at == text.size())
        return;
    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype done = 0;
    while (at < text.size()) {
        out.append(text.constData() + done, at - done);
        const auto c = uchar(text.at(at));
        done = at + 1;
        if (c == '\r' || c == '\n' || c == '\t') {
            out.append(' ');
        } else if (c == C1Lead) {
            appendEscape(out, uchar(text.at(done)));
            ++done;
        } else {
            appendEscape(out, c);
        }
        at = findNext(text, done);
    }
    out.append(text.constData() + done, text.size() - done);
    text = std::move(out);
}

} // namespace cli
