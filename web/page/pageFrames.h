// Frames of the page's viewer (web/page/pageBridge.cpp), as the rest of the
// bridge needs them.
#pragma once

// The picture would change: a frame is drawn soon (and only then, while the
// fruit is still).
void wantFrame();
