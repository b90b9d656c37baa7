/*
 * Leaves the view blank, as its drawing override does nothing.
 */
#include "CListraView.h"

void CListraView::OnDraw(CDC*) {}
