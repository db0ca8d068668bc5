#pragma once

// The register's windows were drawn at one point to the pixel. Their text sizes are given in
// those design units and turned into the screen's points here, so captions fit their
// controls; the proportional resizing then works on the point sizes.

#include <QFont>
#include <QString>

namespace Design {

// The point size that shows a design size at its drawn height on a 96-dpi screen.
int points(int designSize);
// A font of the family ("System" is the platform's interface font) at a design size; 0 keeps
// the family's default size.
QFont font(const QString& family, int designSize, bool bold = false, bool italic = false);

} // namespace Design
