#include "FileDialogs.h"

#include <QFileDialog>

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

QString AskSaveCsvPath(QWidget* parent, const QString& suggestedPath)
{
    if (hook())
        return hook()(suggestedPath);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出 CSV"), suggestedPath,
                                        QStringLiteral("CSV 文件 (*.csv)"));
}

} // namespace window
