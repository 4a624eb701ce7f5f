#pragma once
// The picture must come out the same whatever the screen's scale. Qt turns font
// hinting off when the screen is scaled, so text drawn into a picture would land on
// slightly different pixels at 150 % than at 100 %. Fonts that leave their hinting
// open take this one instead, the one an unscaled screen uses.
void UseScaleIndependentTextHinting();
