/*
 * Gives the server's view a drawing override that paints nothing.
 */
#include "CAudivoView.h"

void CAudivoView::OnDraw(CDC*) {}
