// The up-down as a screen reader meets it: a spin button whose value is the
// number in its box, within the up-down's range; setting the value steps
// toward it as clicks on the arrows do. The arrows stay its children.
#pragma once

namespace ostrel::gui {

// Makes Qt describe every UpDownWidget so; once per process is enough, more
// calls do nothing.
void InstallUpDownAccessible();

}  // namespace ostrel::gui
