/*
 * Widens narrow columns to their header's size hint and raises the dialog's minimum width by the
 * total.
 */
#include "FileDialogColumns.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace zentrope::platform {

void fitColumnTitles(QFileDialog& dialog) {
    int grown = 0;
    for (const QTreeView* list : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = list->header();
        for (int section = 0; section < header->count(); ++section) {
            // Columns never shrink: 100 with a hint of 130 adds 30, while 150 with that hint stays
            // and adds nothing.
            const int width = std::max(header->sectionSize(section), header->sectionSizeHint(section));
            grown += width - header->sectionSize(section);
            header->resizeSection(section, width);
        }
    }
    if (grown > 0) dialog.setMinimumWidth(dialog.width() + grown);
}

} // namespace zentrope::platform
