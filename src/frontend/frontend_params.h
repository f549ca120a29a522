// The front end's build texts.
#pragma once

// The build label text after "Version: " and the version number.
#define TQ_VERSION_TEXT L"0.5.2 Build 9040 Alpha 2"
