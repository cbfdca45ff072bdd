#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's pictures, drawn in code in the window's blue palette. Each
// is drawn once, on first use, for the primary screen's pixel ratio and then
// served from a cache; the sizes below are in device-independent pixels.
namespace Pictures {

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
QPixmap TitleBar();
QPixmap TitleBlueBar();

// The hide button (23 x 23) and the button beside the tabs (21 x 21).
QPixmap HideButton(RolloverState state);
QPixmap TabButton(RolloverState state);

// The arrows of the quick-actions strip (21 x 21): ChevronDown is shown while
// the panel is expanded, ChevronUp while it is collapsed.
QPixmap ChevronDown();
QPixmap ChevronUp();

// The yellow note's close button (15 x 15) and its resize grip (12 x 12).
QPixmap NoteCloseButton();
QPixmap NoteSizeGrip();

QPixmap Logo();  // 48 x 48
QIcon AppIcon(); // 16, 22, 24, 32, 48 and 64 pixels

// Paints the program icon into the square (0, 0, size, size) of the
// painter's coordinates, as AppIcon draws it at that size. The installed
// icon files are made with it, so the desktop shows the program's own icon.
void PaintAppIcon(QPainter& painter, int size);

// The logo with the program's name beside it, on a transparent ground
// (230 x 52): the welcome window's band and the top of the About window.
QPixmap ProductLogo();
// The maker's logo (150 x 44), which the About window offers as a link to
// the maker's web site.
QPixmap MakerLogo();
// The same, small enough for the right end of the menu bar (68 x 20).
QPixmap MenuBarLogo();
// The reminder window's header picture, a ringing bell (32 x 32).
QPixmap ReminderBell();
QPixmap WelcomeIcon(WelcomePicture picture); // 32 x 32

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
// What the task icon at `index` shows, for screen readers and tool tips
// ("Briefcase"); empty for the empty picture and any other index.
QString TaskIconName(int index);

} // namespace Pictures
