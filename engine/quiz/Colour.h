#pragma once

// The colours the run controller knows, as logical values. The window maps them to real colours
// when it paints. clWindowText is the label's designed colour: it may paint exactly like black, yet
// it must not compare equal to clBlack, or the first switched judgement would turn red instead of
// black.
enum TColor {
    clWindowText,
    clBlack,
    clRed,
};
