#include "OneLineText.h"

#include <algorithm>

namespace window {
namespace {

bool isLineBreak(QChar c)
{
    const auto category = c.category();
    return c == u'\r' || c == u'\n' || c == QChar(0x85) || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Removes [from, to) from the text, and moves the cursor with what stood behind it.
void removeRange(QString& text, int& position, qsizetype from, qsizetype to)
{
    text.remove(from, to - from);
    if (position > from)
        position = int(std::max(from, position - (to - from)));
}

} // namespace

QValidator::State OneLineText::validate(QString& input, int& position) const
{
    // What came in lies between what the text kept of its start and of its end.
    const qsizetype shorter = std::min(input.size(), m_before.size());
    qsizetype start = 0;
    while (start < shorter && input.at(start) == m_before.at(start))
        ++start;
    qsizetype kept = 0;
    while (kept < shorter - start && input.at(input.size() - 1 - kept) == m_before.at(m_before.size() - 1 - kept))
        ++kept;
    qsizetype end = input.size() - kept;
    qsizetype last = end;
    while (last > start && isLineBreak(input.at(last - 1)))
        --last;
    removeRange(input, position, last, end);
    qsizetype first = start;
    while (first < last && isLineBreak(input.at(first)))
        ++first;
    removeRange(input, position, start, first);

    for (QChar& c : input) {
        if (c.category() == QChar::Other_Control || isLineBreak(c))
            c = u' ';
    }
    m_before = input;
    return Acceptable;
}

} // namespace window
