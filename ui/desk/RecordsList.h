#pragma once

#include "ui/platform/GuiPlatform.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <cstddef>

// A list of the records window, of runs or of pupils: any number of rows selected, its columns as
// wide as their texts.
inline QTreeWidget* MakeRecordsList(QWidget* parent, const char* name, std::size_t columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setFont(ProgramFont(14));
    list->setRootIsDecorated(false);
    list->setColumnCount(static_cast<int>(columns));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setSectionsClickable(false);
    return list;
}
