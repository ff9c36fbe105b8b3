// The two device halves of a detection, around the catalogue read that the window runs
// between them. Example: if (begin_detect(f) == DetectStart::Probed) ...; end_detect(f, start);
#pragma once

namespace kadexa {

class TForm_MAIN;

namespace device {

enum class DetectStart {
    StillThere,  // the connected card answered its presence check: detection is over
    Lost,        // the connected card did not answer: it counts as gone
    Probed,      // the ports were probed; Device_Connected says whether a card was found
};

// Starts a detection: the window waits, and a connected card is checked or the ports probed.
DetectStart begin_detect(TForm_MAIN& f);
// Ends a detection begun with start: the control state, the port watch; Device_Connected.
bool end_detect(TForm_MAIN& f, DetectStart start);

}  // namespace device
}  // namespace kadexa
