#pragma once

#include <QValidator>

namespace window {

// Keeps a line edit's text to what it shows: line breaks at the ends of what comes in (a pasted line's last one,
// say) are dropped, and line breaks, tabs and other control characters inside it become spaces, so nothing
// invisible is searched for. Spaces stay as typed: a keyword of spaces is still a keyword.
class OneLineText : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;

private:
    mutable QString m_before; // the text as last seen, to tell what came in since
};

} // namespace window
