#include "support/ProgramFixture.h"
#include "ui/main/MainActions.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListView.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <optional>

// Every text of every window of the program shows whole: labels, buttons,
// check boxes, radio buttons, group titles, tabs, column captions and the
// choices of drop-down lists have the room their text needs, and no
// control sticks out of the window part that holds it. The same walk runs
// at the design's density and, in a second build of this file, on a screen
// of twice the density, where the fonts are drawn with other pixels and a
// text that only just fitted may no longer do.

namespace {

// A week of work and home over three tabs: due dates, priorities, a
// finished task and a reminder that comes due at noon.
const QByteArray kTasks = R"(<ToDoData><TaskData>
<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>Send the quarterly report to Anna</Subject><UseDueDate>1</UseDueDate><DueDate>46372</DueDate><Priority>2</Priority><Category>Business</Category><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description>Use the October figures.</Description><Attachment/></ToDo>
<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>Call the printer supplier</Subject><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority><Category>Phone Calls</Category><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment/></ToDo>
<ToDo><Tab>0</Tab><Completed>1</Completed><Subject>Submit travel expenses</Subject><UseDueDate>1</UseDueDate><DueDate>46368</DueDate><Priority>0</Priority><Category>Finance</Category><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment/></ToDo>
<ToDo><Tab>2</Tab><Completed>0</Completed><Subject>Dentist appointment at 4 pm</Subject><UseDueDate>1</UseDueDate><DueDate>46371</DueDate><Priority>2</Priority><Category>Health</Category><Reminder><Enabled>1</Enabled><Time>46371.5</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description>Bring the insurance card.</Description><Attachment/></ToDo>
</TaskData><Categories>
<Category><Name>Business</Name><Image>3</Image></Category><Category><Name>Phone Calls</Name><Image>7</Image></Category><Category><Name>Health</Name><Image>10</Image></Category><Category><Name>Finance</Name><Image>11</Image></Category>
</Categories><Tabs><ATab><Title>Work</Title><Color>1</Color></ATab><ATab><Title>Home</Title><Color>1</Color></ATab><ATab><Title>Personal</Title><Color>1</Color></ATab></Tabs></ToDoData>
)";

// The main window's size in the design.
constexpr QSize kDesignSize(482, 454);

QString SizeText(QSize size) {
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// "Options > QCheckBox StickWindowCB", or the class alone for an unnamed
// control.
QString Name(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

// What is wrong when a text needs `needed` and finds `room`; nothing when
// it fits.
std::optional<QString> Tight(QSize needed, QSize room) {
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return std::nullopt;
    return QStringLiteral("needs %1, has %2").arg(SizeText(needed), SizeText(room));
}

QSize TextSize(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

std::optional<QString> LabelFault(const QLabel* label) {
    if (label->text().isEmpty())
        return std::nullopt;
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        return Tight({label->width(), needed}, label->size());
    }
    return Tight(label->minimumSizeHint(), label->size());
}

// Buttons, check boxes and radio buttons draw their text in the room their
// style leaves beside the frame or the indicator.
std::optional<QString> ButtonFault(const QAbstractButton* button) {
    QStyle::SubElement contents;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        contents = QStyle::SE_PushButtonContents;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    } else {
        return std::nullopt; // tool buttons show pictures
    }
    if (button->text().isEmpty())
        return std::nullopt;
    QSize needed = TextSize(button, button->text());
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    return Tight(needed, button->style()->subElementRect(contents, &option, button).size());
}

std::optional<QString> GroupBoxFault(const QGroupBox* box) {
    return Tight(box->minimumSizeHint(), box->size());
}

// Every choice of a drop-down list fits its box, the one shown now and the
// ones the user may pick.
std::optional<QString> ComboBoxFault(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.iconSize = box->iconSize();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i) {
        QSize needed = box->fontMetrics().size(0, box->itemText(i));
        if (!box->itemIcon(i).isNull())
            needed.rwidth() += box->iconSize().width() + 4;
        if (const auto fault = Tight(needed, field.size()))
            return QStringLiteral("\"%1\" %2").arg(box->itemText(i), *fault);
    }
    return std::nullopt;
}

// Date and time boxes show the widest value they can take.
std::optional<QString> SpinBoxFault(const QAbstractSpinBox* box) {
    return Tight(box->minimumSizeHint(), box->size());
}

// A tab shows its text and the space around it that the style gives tabs.
std::optional<QString> TabBarFault(const QTabBar* bar) {
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    const bool inTabWidget = qobject_cast<const QTabWidget*>(bar->parentWidget()) != nullptr;
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        QSize needed = TextSize(bar, bar->tabText(i));
        needed.rwidth() += padding;
        if (const auto fault = Tight(needed, tab.size()))
            return QStringLiteral("tab \"%1\" %2").arg(bar->tabText(i), *fault);
        // The pages of a dialog show every tab; the task tabs scroll.
        if (inTabWidget && !bar->rect().contains(tab))
            return QStringLiteral("tab \"%1\" lies outside the tab bar").arg(bar->tabText(i));
    }
    return std::nullopt;
}

// A column caption has its text, the margins and, where the list is sorted
// by it, the sort mark.
std::optional<QString> HeaderFault(const QHeaderView* header) {
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
            continue;
        const QString text =
            header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        QSize needed = TextSize(header, text);
        needed.rwidth() += 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
            needed.rwidth() +=
                header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
        if (const auto fault = Tight(needed, {header->sectionSize(i), header->height()}))
            return QStringLiteral("column \"%1\" %2").arg(text, *fault);
    }
    return std::nullopt;
}

std::optional<QString> TextFault(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return LabelFault(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return ButtonFault(button);
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return GroupBoxFault(box);
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return ComboBoxFault(box);
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget))
        return SpinBoxFault(box);
    if (const auto* bar = qobject_cast<const QTabBar*>(widget))
        return TabBarFault(bar);
    if (const auto* header = qobject_cast<const QHeaderView*>(widget))
        return HeaderFault(header);
    return std::nullopt;
}

bool ShowsText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QHeaderView*>(widget);
}

// The part of the window that cuts off `widget`: a parent it does not fit
// into. Nothing for a control that shows whole.
std::optional<QString> ClippingFault(const QWidget* widget, const QWidget* window) {
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const QRect place(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        if (!parent->rect().contains(place))
            return QStringLiteral("reaches out of %1 (%2 at %3, %4 in %5)")
                .arg(Name(parent), SizeText(place.size()))
                .arg(place.x())
                .arg(place.y())
                .arg(SizeText(parent->size()));
        if (parent == window)
            break;
    }
    return std::nullopt;
}

// Every control of `window` that shows its text cut, as "<window> > <control>
// \"<text>\": <why>".
QStringList CutTexts(const QWidget* window) {
    QStringList cut;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (const QWidget* control : controls) {
        if (!control->isVisibleTo(window) || control->window() != window || !ShowsText(control))
            continue;
        std::optional<QString> fault = TextFault(control);
        if (!fault)
            fault = ClippingFault(control, window);
        if (!fault)
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(control))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            text = button->text();
        else if (const auto* box = qobject_cast<const QGroupBox*>(control))
            text = box->title();
        cut << QStringLiteral("%1 > %2 \"%3\": %4").arg(Name(window), Name(control), text, *fault);
    }
    return cut;
}

class ProgramLayout : public TProgramFixture {
protected:
    void SetUp() override {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(kTasks);
        Start({}, kDesignSize);
    }

    // The list of missed reminders, with every task of the file on it.
    void OpenMissedReminders() {
        std::vector<TXMLToDoType> tasks;
        const TXMLTaskDataType all = files->Tasks().ToDoData().TaskData();
        for (int i = 0; i < all.Count(); ++i)
            tasks.push_back(all.ToDo(i));
        windows->MissedRemindersForm().ShowMissed(tasks);
    }

    // Runs `open`, which shows a modal window; in that window, runs each
    // of `views` in turn (a page to bring forward, a search to run) and
    // collects the texts cut in it, then closes it.
    QStringList CutTextsOfModal(const std::function<void()>& open,
                                const std::vector<std::function<void(QWidget*)>>& views = {
                                    [](QWidget*) {
                                    }}) {
        QStringList cut;
        const bool opened = AnswerModal(open, [&](QWidget* modal) {
            for (const auto& view : views) {
                view(modal);
                QApplication::processEvents();
                cut << CutTexts(modal);
            }
            modal->close();
        });
        if (!opened)
            cut << QStringLiteral("no window opened");
        return cut;
    }

    // One view for each of the window's `count` tabbed pages.
    static std::vector<std::function<void(QWidget*)>> EveryPage(const char* pagesName, int count) {
        std::vector<std::function<void(QWidget*)>> views;
        for (int page = 0; page < count; ++page)
            views.push_back([pagesName, page](QWidget* modal) {
                auto* pages = modal->findChild<QTabWidget*>(QLatin1String(pagesName));
                ASSERT_NE(pages, nullptr) << pagesName;
                ASSERT_LT(page, pages->count()) << pagesName;
                pages->setCurrentIndex(page);
            });
        return views;
    }

    // One view for each way of the task editor's "Repeat" row, on the Task
    // page: each frequency with its days, then each end.
    static std::vector<std::function<void(QWidget*)>> EveryRepeat() {
        std::vector<std::function<void(QWidget*)>> views;
        const auto choose = [](QWidget* editor, const char* list, const char* entry) {
            auto* box = editor->findChild<QComboBox*>(QLatin1String(list));
            ASSERT_NE(box, nullptr) << list;
            const int index = box->findText(QLatin1String(entry));
            ASSERT_GE(index, 0) << entry;
            box->setCurrentIndex(index);
        };
        for (const char* frequency : {"Daily", "Weekly", "Monthly", "Yearly"})
            views.push_back([=](QWidget* editor) {
                editor->findChild<QTabWidget*>(QStringLiteral("TaskPageControl"))
                    ->setCurrentIndex(0);
                choose(editor, "RepeatCB", frequency);
            });
        for (const char* end : {"On date", "After"})
            views.push_back([=](QWidget* editor) {
                choose(editor, "RepeatCB", "Weekly");
                choose(editor, "RepeatEndCB", end);
            });
        return views;
    }

    void SelectFirstRow() {
        TTaskListView* view = Main().TaskList()->View();
        const QRect row = view->visualRect(Main().TaskList()->Model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(80, row.center().y()));
    }

    const TMainActions& Actions() const { return *Main().Actions(); }
};

QString Listed(const QStringList& cut) {
    return cut.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ProgramLayout, TheMainWindowShowsEveryTextWhole) {
    EXPECT_EQ(Main().size(), kDesignSize);
    const QStringList cut = CutTexts(&Main());
    EXPECT_TRUE(cut.isEmpty()) << Listed(cut).toStdString();
}

TEST_F(ProgramLayout, AYellowNoteShowsItsTitleAndDateWhole) {
    SelectFirstRow();
    Actions().YellowTBX->trigger();
    ASSERT_EQ(notes->Count(), 1);
    TYellowForm* note = notes->Note(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    const QStringList cut = CutTexts(note);
    EXPECT_TRUE(cut.isEmpty()) << Listed(cut).toStdString();
}

TEST_F(ProgramLayout, EveryDialogShowsEveryTextWhole) {
    struct TCase {
        const char* Name;
        std::function<void()> Open;
        std::vector<std::function<void(QWidget*)>> Views;
    };
    const auto search = [](const char* phrase) {
        return [phrase](QWidget*) {
            TFindForm& find = *static_cast<TFindForm*>(QApplication::activeModalWidget());
            find.LastSearchesCombo()->setEditText(QLatin1String(phrase));
            QTest::mouseClick(find.Button1(), Qt::LeftButton);
        };
    };
    const std::function<void(QWidget*)> asOpened = [](QWidget*) {
    };
    const auto newCategory = [&](QWidget*) {
        const QStringList cut = CutTextsOfModal(
            [&] { QTest::mouseClick(windows->CategoryForm().AddButton(), Qt::LeftButton); });
        EXPECT_TRUE(cut.isEmpty()) << "new category:\n" << Listed(cut).toStdString();
    };
    const TCase cases[] = {
        {"new task", [&] { Actions().AddTaskTBX->trigger(); }, EveryPage("TaskPageControl", 3)},
        {"task editor",
         [&] {
             SelectFirstRow();
             Actions().EditTaskTBX->trigger();
         },
         EveryPage("TaskPageControl", 3)},
        {"task editor's repeat",
         [&] {
             SelectFirstRow();
             Actions().EditTaskTBX->trigger();
         },
         EveryRepeat()},
        {"options", [&] { Actions().OptionsTBX->trigger(); }, EveryPage("PageControl1", 3)},
        {"find",
         [&] { Actions().FindTBX->trigger(); },
         {asOpened, search("report"), search("nothing like this")}},
        {"master category list", [&] { Actions().CategoriesTBX->trigger(); }, {newCategory}},
        {"reminder", [&] { Tick(3 * 60 * 60 * 1000); }, {asOpened}},
        {"missed reminders", [&] { OpenMissedReminders(); }, {asOpened}},
        {"welcome", [&] { Actions().WelcomeTBX->trigger(); }, {asOpened}},
        {"about", [&] { Actions().AboutTBX->trigger(); }, {asOpened}},
    };
    for (const TCase& c : cases) {
        const QStringList cut = CutTextsOfModal(c.Open, c.Views);
        EXPECT_TRUE(cut.isEmpty()) << c.Name << ":\n" << Listed(cut).toStdString();
    }
}

// The walk itself, on a window made to cut its texts: it names each
// control that does, and only those.
TEST(LayoutWalk, NamesEveryControlThatCutsItsText) {
    QWidget window;
    window.setObjectName(QStringLiteral("Sample"));
    window.resize(300, 200);
    const auto place = [](QWidget* control, const char* name, QRect geometry) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(geometry);
    };
    place(new QLabel(QStringLiteral("A rather long caption"), &window), "TightLabel",
          {0, 0, 40, 20});
    place(new QPushButton(QStringLiteral("Cancel"), &window), "NarrowButton", {0, 30, 20, 25});
    place(new QCheckBox(QStringLiteral("Keep window always on top"), &window), "NarrowCheck",
          {0, 60, 60, 20});
    auto* panel = new QWidget(&window);
    place(panel, "Panel", {0, 100, 50, 50});
    auto* outside = new QLabel(QStringLiteral("Hi"), panel);
    outside->adjustSize();
    place(outside, "OutsideLabel", QRect(QPoint(40, 40), outside->size()));
    auto* fine = new QLabel(QStringLiteral("Fine"), &window);
    fine->adjustSize();
    place(fine, "FineLabel", QRect(QPoint(100, 0), fine->size()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString cut = Listed(CutTexts(&window));
    for (const char* name : {"TightLabel", "NarrowButton", "NarrowCheck", "OutsideLabel"})
        EXPECT_TRUE(cut.contains(QLatin1String(name))) << name << " in:\n" << cut.toStdString();
    EXPECT_TRUE(cut.contains(QLatin1String("reaches out of QWidget Panel"))) << cut.toStdString();
    EXPECT_FALSE(cut.contains(QLatin1String("FineLabel"))) << cut.toStdString();
}
