// The pictures of the image list "ilCompany", drawn here: "Closed" (a closed
// drawer), "All" (a stack of record cards with figures) and "Open" (an open
// drawer), 16 x 16 pixels. An unknown key answers a null pixmap.
#pragma once

#include <QPixmap>
#include <string>

namespace ostrel::gui {

QPixmap NodePicture(const std::string& key);

}  // namespace ostrel::gui
