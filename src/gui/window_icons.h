// Window icons of the forms, drawn here so that they need no image plug-in.
// "frmFiscal": a desk calendar page, red header and a grid of days, distinct
// from the tree's node pictures. An unknown or empty key answers a null icon,
// which leaves the application's icon in place.
#pragma once

#include <QIcon>
#include <string>

namespace ostrel::gui {

QIcon WindowIcon(const std::string& key);

}  // namespace ostrel::gui
