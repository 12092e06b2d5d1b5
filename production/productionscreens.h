#pragma once

// Registers the sales production screens with the screen opener.
void registerProductionScreens();
