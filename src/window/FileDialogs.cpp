#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace window {
namespace {

// Qt's own dialog reads a name with quotes in it as a list of quoted names ("店铺 "精选" 列表.csv" would save
// 精选.csv): such a name is taken as typed, and a file of that name is replaced only when the person says so.
class CsvSaveDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    QString chosen() const { return m_typed.isEmpty() ? selectedFiles().value(0) : m_typed; }

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text().trimmed() : QString();
        m_typed.clear();
        if (!typed.contains(u'"')) {
            QFileDialog::accept();
            return;
        }
        QString path = QDir(directory()).absoluteFilePath(typed);
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".csv");
        if (QFileInfo::exists(path) &&
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        m_typed = path;
        QDialog::accept(); // NOLINT(bugprone-parent-virtual-call): QFileDialog's would read the name as a list again
    }

private:
    QString m_typed;
};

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
        new CsvSaveDialog(parent, QStringLiteral("导出 CSV"), suggestedPath, QStringLiteral("CSV 文件 (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the suffix to a bare name itself, so it asks before it replaces the file of that name.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        answer(result == QDialog::Accepted ? dialog->chosen() : QString());
    });
    dialog->open();
}

} // namespace window
