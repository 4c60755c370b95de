#pragma once
// The shop popup on top of the screen kit: the ShopPopup screen class wired to the widgets of
// content/screens/ShopPopup.json by name, and the templates its code instantiates: the tab
// ("ShopTab"), its groups and pages ("ShopGroup", "ShopPage"), the cells ("ShopCell"), the
// page indicators ("ShopPageDot") and the tab buttons ("ShopTabButton"). Cells draw their
// items' icons from shapes: a cannon in the skin's colours, a pile of coins or gems.

// Registers the screen class, the templates and the cells' icon painter.
void RegisterShopScreens();
