#include "platform/FileDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace qen::platform
{

namespace
{

// A filter's text before its last parentheses, and those with the patterns
// the dialog filters by.
QRegularExpressionMatch FilterParts(const QString& filter)
{
    static const QRegularExpression parts(QStringLiteral("^(.*)(\\([^()]*\\))\\s*$"));
    return parts.match(filter);
}

// With its details hidden the dialog names a type by the text before its
// patterns. A type whose name shows its pattern already ("Finometer files
// (*.OUT)") is named so, without the patterns a second time; any other gets
// its patterns repeated, so that its name keeps them.
QStringList FiltersNamedOnce(const QStringList& filters)
{
    QStringList out;
    for (const QString& f : filters) {
        const QRegularExpressionMatch m = FilterParts(f);
        if (m.hasMatch() && !m.captured(1).trimmed().endsWith(QLatin1Char(')')))
            out << f + QLatin1Char(' ') + m.captured(2);
        else
            out << f;
    }
    return out;
}

// 1-based position of the type chosen, among the dialog's own filters (it
// keeps them simplified, runs of blanks made one). With the details hidden
// the dialog may name the choice by the name it showed.
int ChosenFilterIndex(const QFileDialog& dialog)
{
    const QStringList filters = dialog.nameFilters();
    const QString chosen = dialog.selectedNameFilter();
    int index = int(filters.indexOf(chosen));
    for (int k = 0; index < 0 && k < filters.size(); ++k)
        if (FilterParts(filters[k]).captured(1).simplified() == chosen.simplified())
            index = k;
    return index + 1;
}

FileDialogResult RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!request.filters.isEmpty()) {
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        const QStringList filters = FiltersNamedOnce(request.filters);
        dialog.setNameFilters(filters);
        const int index = qBound(1, request.filterIndex, int(filters.size()));
        dialog.selectNameFilter(filters.at(index - 1));
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileName = dialog.selectedFiles().first();
    result.filterIndex = ChosenFilterIndex(dialog);
    if (result.filterIndex < 1)
        result.filterIndex = request.filterIndex;
    return result;
}

} // namespace

FileDialogResult QtFileDialogs::Open(const FileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

FileDialogResult QtFileDialogs::Save(const FileDialogRequest& request)
{
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

QString QtFileDialogs::Folder(const QString& title, const QString& initialDir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir);
}

std::optional<QColor> QtFileDialogs::Colour(const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, QApplication::activeWindow());
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace qen::platform
