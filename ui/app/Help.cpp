/*
 * Opens the help by falling back in steps: the compiled file, then the HTML pages, then a box
 * giving their path. Each failed step is logged to lcHelp.
 */
#include "ui/app/Help.h"

#include "engine/base/Platform.h"
#include "ui/platform/DesktopOpen.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

void ShowHelp(QWidget* parent)
{
    const std::string path = System().DataFolder() + "pikuno.chm";
    // A missing compiled file ends the command here; the HTML pages are tried only when the file
    // exists but cannot be opened.
    if (!System().FileExists(path)) {
        qCInfo(lcHelp) << "no help file at" << FromStd(path);
        ShowWarningBox(parent, QStringLiteral("ヘルプファイルが見つかりません！"), QStringLiteral("警告"));
        return;
    }
    if (OpenDocument(FromStd(path)))
        return;
    // No application on this desktop opens compiled help: say so, and show the same pages in the
    // browser.
    qCInfo(lcHelp) << "no application opens" << FromStd(path);
    const std::string pages = System().DataFolder() + "help/index.html";
    // Looked up before the box, because its text promises the browser only if the pages exist; the
    // same answer decides below whether to open them.
    const bool pagesThere = System().FileExists(pages);
    if (!pagesThere)
        qCInfo(lcHelp) << "no help pages at" << FromStd(pages);
    ShowWarningBox(parent,
        QStringLiteral("ヘルプファイル（pikuno.chm）を開くアプリがありません。\n"
                       "xchm などのビューアーを入れると開けます（Debian では sudo apt install xchm）。\n\n")
            + (pagesThere ? QStringLiteral("かわりに、同じ内容をブラウザーで開きます。")
                          : QStringLiteral("同じ内容のページ（help フォルダー）も見つかりません。")),
        QStringLiteral("警告"));
    if (pagesThere && !OpenDocument(FromStd(pages))) {
        qCInfo(lcHelp) << "no browser opens" << FromStd(pages);
        ShowWarningBox(parent,
            QStringLiteral("ブラウザーも見つかりません。ヘルプのページは次の場所にあります：\n") + FromStd(pages),
            QStringLiteral("警告"));
    }
}
