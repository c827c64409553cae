#pragma once

// What screen readers find in the window's own controls: labels that hold
// text as text (TTextLabel), the status as text that changes (TStatusLabel),
// the clickable label as a link (TClickableLabel). Qt's standard controls
// need nothing of this.
namespace twinlace {

// Registers these faces with Qt's accessibility; calling it again does nothing.
void InstallAccessibleFaces();

}  // namespace twinlace
