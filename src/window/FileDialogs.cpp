#include "FileDialogs.h"

#include <QFileDialog>
#include <QPointer>

namespace window {
namespace {

SaveFileHook& hook()
{
    static SaveFileHook instance;
    return instance;
}

} // namespace

void SetSaveFileHook(SaveFileHook newHook)
{
    hook() = std::move(newHook);
}

void AskSaveCsvPath(QWidget* parent, const QString& suggestedPath, PathAnswer answer)
{
    if (hook()) {
        hook()(suggestedPath, [parent = QPointer(parent), answer = std::move(answer)](const QString& path) {
            if (parent)
                answer(path);
        });
        return;
    }
    auto* dialog =
        new QFileDialog(parent, QStringLiteral("导出 CSV"), suggestedPath, QStringLiteral("CSV 文件 (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the suffix to a bare name itself, so it asks before it replaces the file of that name.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

} // namespace window
