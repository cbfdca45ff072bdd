#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's pictures, drawn in code in the window's blue palette. The
// sizes below are in device-independent pixels. A picture is drawn for the
// pixel ratio asked for (the primary screen's unless told otherwise) at
// that density, never scaled from another one, and then served from a
// cache. Icons draw themselves afresh for every size and ratio they are
// shown at.
namespace Pictures {

// The primary screen's device pixel ratio (1 without a screen).
qreal ScreenRatio();

enum class RolloverState { Normal, Over, Pushed };

enum class ToolbarPicture { AddTask, EditTask, DeleteTask, OpenAttachment, Find, Options, Help };

// The pictures beside the welcome window's links, in the order of the links
// "Start Using Now!", "Visit Korvane Web Site", "Start Quick Tour", "Get
// Support On-Line", "Set Options" and "Get Help Now!".
enum class WelcomePicture { StartUsing, WebSite, QuickTour, Support, Options, Help };

// The pictures of the quick-action command labels.
enum class CommandPicture { MasterCategoryList, CreateNewTab, PurgeFinishedTasks };

// The title strip: the band with the program's name (296 x 23) and the plain
// band that continues it to the window's right edge (23 high; its columns
// are all alike, so it may be stretched or tiled to any width).
QPixmap TitleBar(qreal ratio = ScreenRatio());
QPixmap TitleBlueBar(qreal ratio = ScreenRatio());

// The hide button (23 x 23) and the button beside the tabs (21 x 21).
QPixmap HideButton(RolloverState state, qreal ratio = ScreenRatio());
QPixmap TabButton(RolloverState state, qreal ratio = ScreenRatio());

// The arrows of the quick-actions strip (21 x 21): ChevronDown is shown while
// the panel is expanded, ChevronUp while it is collapsed.
QPixmap ChevronDown(qreal ratio = ScreenRatio());
QPixmap ChevronUp(qreal ratio = ScreenRatio());

// The yellow note's close button (15 x 15) and its resize grip (12 x 12).
QPixmap NoteCloseButton(qreal ratio = ScreenRatio());
QPixmap NoteSizeGrip(qreal ratio = ScreenRatio());

QPixmap Logo(qreal ratio = ScreenRatio()); // 48 x 48
// Drawn with less detail below 32 pixels; 16, 22, 24, 32, 48 and 64 pixels
// are its usual sizes.
QIcon AppIcon();

// Paints the program icon into the square (0, 0, size, size) of the
// painter's coordinates, as AppIcon draws it at that size. The installed
// icon files are made with it, so the desktop shows the program's own icon.
void PaintAppIcon(QPainter& painter, qreal size);

// The logo with the program's name beside it, on a transparent ground
// (230 x 52): the welcome window's band and the top of the About window.
QPixmap ProductLogo(qreal ratio = ScreenRatio());
// The maker's logo (150 x 44), which the About window offers as a link to
// the maker's web site.
QPixmap MakerLogo(qreal ratio = ScreenRatio());
// The same, small enough for the right end of the menu bar (68 x 20).
QPixmap MenuBarLogo(qreal ratio = ScreenRatio());
// The reminder window's header picture, a ringing bell (32 x 32).
QPixmap ReminderBell(qreal ratio = ScreenRatio());
// The clock face of the task editor's due strip (16 x 16).
QPixmap DueClock(qreal ratio = ScreenRatio());
QPixmap WelcomeIcon(WelcomePicture picture, qreal ratio = ScreenRatio()); // 32 x 32

QIcon ToolbarIcon(ToolbarPicture picture); // 32 x 32
QIcon CommandIcon(CommandPicture picture); // 16 x 16

// The task icon list (16 x 16): 1 marks high priority, 2 low priority, 3 to
// 26 are the category pictures. Any other index gives a null icon.
constexpr int HighPriorityIcon = 1;
constexpr int LowPriorityIcon = 2;
constexpr int FirstCategoryIcon = 3;
constexpr int LastCategoryIcon = 26;
int TaskIconCount(); // indices 0 to TaskIconCount() - 1; 0 is empty
const QIcon& TaskIcon(int index);
// The mark beside the subject of a task that repeats (16 x 16).
const QIcon& RepeatIcon();
// What the task icon at `index` shows, for screen readers and tool tips
// ("Briefcase"); empty for the empty picture and any other index.
QString TaskIconName(int index);

} // namespace Pictures
