#pragma once

#include <QValidator>

namespace window {

// Keeps a line edit's text to what it shows: line breaks, tabs and other control characters (pasted, say) become
// spaces on the way in, so nothing invisible is searched for.
class OneLineText : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

} // namespace window
