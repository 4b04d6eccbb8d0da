// The person's font configuration, read before Qt asks fontconfig for it.
#pragma once

namespace ostrel::gui {

// Makes fontconfig's configuration current as its own first use would: the
// same files (FONTCONFIG_FILE, fonts.conf and every snippet it includes), the
// same font directories and caches. It leaves out one step of that first use:
// parsing every snippet that is available but not enabled (conf.avail), which
// only configuration tools list and which costs as much again as the enabled
// ones. Does nothing when fontconfig is asked to report on itself (FC_DEBUG)
// or to look under another root (FONTCONFIG_SYSROOT), when the files cannot be
// read or name no cache folder, and on any call after the first; fontconfig's
// own first use then does everything, its fallbacks and warnings included.
// Call it once, before anything in the process uses a font: a configuration
// made current later would pull the fonts from under Qt's font database.
void LoadFontConfiguration();

}  // namespace ostrel::gui
