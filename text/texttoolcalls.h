// The image-map import that the text view's menu command calls; it is built
// beside the HTML tools and reached only through this declaration.
#pragma once

struct EditingWindow;

// Builds the image-map document from the HTML page of the window; 1 when
// it did.
int ImportImageMap(EditingWindow* window);
