#pragma once

#include "data/TaskSearch.h"
#include "data/ToDoU.h"
#include "widgets/BaseF.h"

class QComboBox;
class QPushButton;
class QTreeView;
class TDaGradient;
class TDaPanel;
class TDataFiles;
class TFindResultsModel;
class TFindResultsView;
class TTaskNavigator;

// The find dialog: searches the subjects and notes of all tasks for a text,
// lists the matches and takes the user to one. Selecting a result shows
// the task in the main window (its tab, then its row); a double click opens
// it in the editor. The texts searched for are kept as a drop-down history
// while the program runs.
//
// A result keeps the task it was found for. The list is not updated when
// tasks change: a result whose task has been deleted since the search
// stays in the list and does nothing when selected or double-clicked.
class TFindForm final : public TBaseForm {
    Q_OBJECT

public:
    // `navigator` takes the user to a result in the main window.
    TFindForm(TDataFiles& files, TTaskNavigator& navigator, QWidget* parent = nullptr);
    ~TFindForm() override;

    // Collapses the dialog, empties the results and shows it modally. The
    // text and the history stay. Ignored while the dialog is showing.
    void ShowFind();

    // Selects the task's tab in the main window, then its row when the list
    // shows it (when its category is filtered out, the list's selection is
    // left alone). Nothing for a task that is no longer in the document or
    // whose tab does not exist.
    void GoToTask(const TXMLToDoType& task);

    static constexpr int CollapsedHeight = 140;
    static constexpr int ExpandedHeight = 350;
    static inline const QString kEmptySearchText =
        QStringLiteral("The search string can not be empty.");

    QComboBox* LastSearchesCombo() const { return lastSearchesCombo_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QTreeView* ResultsLV() const;
    TDaPanel* DaNoTaskPanel() const { return daNoTaskPanel_; }
    TDaGradient* NoTaskGradient() const { return noTaskGradient_; }
    // The task a result row was found for.
    TXMLToDoType ResultTask(int row) const;

signals:
    // A result was double-clicked: the task goes to the editor.
    void editTaskRequested(const TXMLToDoType& task);

protected:
    void FormShow() override;

private:
    void CreateControls();
    void CreateResultsArea();
    void SetExpanded(bool expanded);
    void ClearResults();

    void Button1Click();
    void RunSearch(const QString& phrase);
    void ResultsLVSelectItem(int row);
    void ResultsLVDblClick();
    // The task of a result row, or a null task when it has been deleted
    // since the search.
    TXMLToDoType LiveTask(int row) const;

    TDataFiles& files_;
    TTaskNavigator& navigator_;
    TSearchHistory history_;
    // Rebuilding the results unselects rows; that is not the user choosing.
    bool rebuilding_ = false;

    QComboBox* lastSearchesCombo_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QWidget* resultsArea_ = nullptr;
    TFindResultsModel* resultsModel_ = nullptr;
    TFindResultsView* resultsLV_ = nullptr;
    TDaPanel* daNoTaskPanel_ = nullptr;
    TDaGradient* noTaskGradient_ = nullptr;
};
