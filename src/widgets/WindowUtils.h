#pragma once

#include "util/WorkAreaMath.h"

class QWidget;

// The primary screen's area not covered by panels, read afresh.
TRect WorkArea();
TRect WindowRect(const QWidget* window);

void FitRectToWorkArea(TRect& rect);
void KeepFormInWorkArea(QWidget* window);
void CenterOverMainForm(const QWidget* mainForm, QWidget* dialog);

// Fades through FadeOutSteps() and hides; the opacity stays at the last step.
void FadeOutAndHide(QWidget* window);
// Shows, fades through FadeInSteps() and ends fully opaque.
void ShowAndFadeIn(QWidget* window);

// Closes every open menu and modal window as if cancelled (Esc), the
// innermost first. Their nested event loops end once control returns to
// them; a window that will not go is hidden.
void CancelModalWindows();
