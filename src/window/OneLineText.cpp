#include "OneLineText.h"

namespace window {

QValidator::State OneLineText::validate(QString& input, int&) const
{
    for (QChar& c : input) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return Acceptable;
}

} // namespace window
