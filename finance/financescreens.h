#pragma once

// Registers the screens of the finance folder with the screen opener.
void registerFinanceScreens();
