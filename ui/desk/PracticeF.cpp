/*
 * Shows the practice setup of the settings file in a PracticeSetupBox and writes it back.
 * ShowAbove loads it only while the window is hidden, SaveButtonClick stores it and tells the box
 * so, and closeEvent asks about edits that are not saved. The box decides what counts as an edit,
 * and both the save button and the question on closing go by its answer.
 */
#include "ui/desk/PracticeF.h"

#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/DeskWords.h"
#include "settings/PracticeSettings.h"
#include "settings/Settings.h"
#include "ui/desk/PracticeSetupBox.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("練習の設定");

} // namespace

TPracticeForm::TPracticeForm()
{
    QWidget* contents = MakeTeacherWindow(this, "PracticeForm", 600, 260);
    // Above the options dialog that opens it, which stays on top as designed.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(kTitle);
    PracticeBox = new PracticeSetupBox(this);
    WhereLabel = new QLabel(this);
    WhereLabel->setObjectName("WhereLabel");
    WhereLabel->setWordWrap(true);
    SaveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    SaveButton->setObjectName("SaveButton");
    CloseButton = new QPushButton(QString::fromUtf8(kCloseWord) + QStringLiteral("(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    for (QPushButton* b : { SaveButton, CloseButton })
        b->setAutoDefault(false);
    connect(SaveButton, &QPushButton::clicked, this, &TPracticeForm::SaveButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // Saving sends this signal too, through Saved, which turns the button off again.
    connect(PracticeBox, &PracticeSetupBox::changed, this, [this] { SaveButton->setEnabled(PracticeBox->Changed()); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SaveButton);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(contents);
    layout->addWidget(PracticeBox);
    layout->addWidget(WhereLabel);
    layout->addStretch(1);
    layout->addLayout(bottom);
    // The box orders its own controls and ends at FluencyBox; the window's buttons follow from
    // there.
    setTabOrder(PracticeBox->FluencyBox, SaveButton);
    setTabOrder(SaveButton, CloseButton);
}

void TPracticeForm::ShowAbove(const QWidget* owner)
{
    // A window already open is not loaded again, since that would overwrite the edits in it.
    if (!isVisible()) {
        Guarded(this, [this] {
            PracticeBox->SetProblemFolder(FromStd(System().ResultsFolder()));
            // The last argument leaves the controls open even when the saved setup could not be
            // read, so a new one can be entered here.
            PracticeBox->Show(LoadPracticeSetup(""), FromStd(LoadPracticeSettings().factsFile), false);
            // The second sentence is added only while results are not written to files, since the
            // practice is made from those files.
            WhereLabel->setText(
                QStringLiteral("設定ファイル %1 の [Practice] に保存します。").arg(FromStd(SettingsPath()))
                + (user.output ? QString()
                               : QStringLiteral("練習は結果のファイルから作ります。オプションの「結果をファイル"
                                                "出力する。」をオンにしてください。")));
        });
    }
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
}

bool TPracticeForm::SaveButtonClick()
{
    bool saved = false;
    // If writing throws, the lines after it are skipped: the result stays false, the box still
    // counts as changed, and no signal goes out.
    Guarded(this, [this, &saved] {
        const PracticeSetup setup = PracticeBox->Setup();
        // Only the path of the facts file is stored, not the facts themselves; it is empty for the
        // standard set.
        SavePracticeSettings({ ToStd(PracticeBox->FactsFile()), setup.count, setup.fluencySeconds, setup.inUse });
        PracticeBox->Saved();
        saved = true;
        emit practiceSaved();
    });
    return saved;
}

void TPracticeForm::closeEvent(QCloseEvent* event)
{
    bool close = true;
    if (PracticeBox->Changed()) {
        switch (AskToSave(this, QStringLiteral("練習の設定を保存していません。保存しますか？"), kTitle)) {
        case UnsavedAnswer::Save:
            // A failed save keeps the window open, so the edits are not lost with it.
            close = SaveButtonClick();
            break;
        case UnsavedAnswer::Discard:
            break;
        case UnsavedAnswer::Cancel:
            close = false;
            break;
        }
    }
    if (close)
        event->accept();
    else
        event->ignore();
}

// Escape reaches a dialog as reject, which would hide it without a close event; going through
// close asks about unsaved edits first.
void TPracticeForm::reject() { close(); }

void TPracticeForm::keyPressEvent(QKeyEvent* event)
{
    // Only keys that did not press the focused button go on to the dialog's own handling.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
