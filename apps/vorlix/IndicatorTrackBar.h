#pragma once
// Track bars that only show a value: their groove is drawn alike from end to end. Qt's styles
// fill the groove in the highlight colour from one end up to the handle, which makes an indicator
// at 0 of a range around 0 look half full.
class QSlider;

void ShowAsIndicator(QSlider& bar);
