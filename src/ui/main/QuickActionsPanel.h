#pragma once

#include "widgets/DaPanelU.h"

class QAction;
class QLabel;
class TClickLabel;
class TKeyboardButton;

// The foldable "I want to..." panel at the bottom of the main window: a
// title strip that folds and unfolds it, and three command labels that
// run the same commands as their menu entries. The keyboard reaches the
// title and the labels with Tab; Space or Enter presses them.
class TQuickActionsPanel final : public TDaPanel {
    Q_OBJECT

public:
    static constexpr int kExpandedHeight = 80;
    static constexpr int kTitleHeight = 22;

    // The labels follow the actions: enabled exactly when they are.
    TQuickActionsPanel(QWidget* parent, QAction* masterCategories, QAction* createTab,
                       QAction* purgeFinished);

    // Shows the arrow for the state and takes the state's height.
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    // Where the Tab key stops, in order: the title, then the commands row
    // by row.
    QList<QWidget*> KeyboardStops() const;

signals:
    // The title strip, its label or an arrow was clicked.
    void titleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTitle();
    TClickLabel* AddTitlePart(const QString& name);
    struct TCommand {
        QString caption;
        QString pictureName;
        // What the command does, for screen readers.
        QString description;
    };
    // A command's label and its picture, both running `action`.
    TClickLabel* AddCommand(const TCommand& command, QAction* action, int picture, int column,
                            int row);
    void SetTitleHover(bool over);

    TDaPanel* title_ = nullptr;
    TKeyboardButton* titleButton_ = nullptr;
    TClickLabel* titleLabel_ = nullptr;
    TClickLabel* chevronDown_ = nullptr;
    TClickLabel* chevronUp_ = nullptr;
    TClickLabel* categoriesLabel_ = nullptr;
    TClickLabel* createTabLabel_ = nullptr;
    TClickLabel* purgeLabel_ = nullptr;
    QList<QWidget*> commandParts_;
    bool expanded_ = true;
};
