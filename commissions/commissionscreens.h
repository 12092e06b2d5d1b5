#pragma once

// Registers the screens of the commissions folder with the screen opener.
void registerCommissionScreens();
