// The installation's artwork, drawn in code. Two kinds of pictures:
//  - files the trainer loads at run time by name (console controls, lamps, shelves, menu
//    highlights), written once by the trainer_artgen tool into the staged Img folder;
//  - pictures stored with a window's definition (panel texture, legends, menu backgrounds,
//    close pictures), drawn in memory when the window is built.
// Pure functions on QImage; need a QGuiApplication (offscreen is fine) for text rendering.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace artwork {

// Every picture is drawn at 1x and, for high-density screens, at 2x and 3x: the same picture
// with two or three times the pixels in each direction.
inline constexpr int kMaxScale = 3;

// The file of a picture's variant at a scale, beside the 1x file: "lamp_A.bmp" at 2 is
// "lamp_A@2x.bmp" (a path keeps its folder); scale 1 is the name itself.
QString ScaledFileName(const QString& fileName, int scale);

// The picture scale for a device pixel ratio: 1 up to 1.0, 2 up to 2.0, else 3.
int PictureScale(qreal devicePixelRatio);
// The picture scale of the application's sharpest screen (1 without an application).
int ScreenPictureScale();

// Writes every run-time picture file at every scale: the console pictures into
// <imgDir>/Photo/ and the menu highlight pictures into <imgDir>/. Returns false and sets
// *error on the first failure.
bool WriteAll(const QString& imgDir, QString* error);

// File names (without folder) written into <imgDir>/Photo/ and <imgDir>/.
QStringList PhotoFileNames();
QStringList HighlightFileNames();

// A picture stored with a window's definition, by picture name (the texture that Image1 of
// Main_form shows is "main_texture"; see the list in artwork.cpp), drawn at a scale (by
// default the screens'): a picture of the control's size times the scale, whose device
// pixel ratio is the scale. An unknown name gives a null image. Legends are transparent
// (alpha 0 around the lettering); menu backgrounds are opaque with pure red (255, 0, 0)
// outside the menu panel, for the window's colour key.
QImage Design(const QString& name, int scale = ScreenPictureScale());

// Every name Design() knows, and the size of each (an invalid size for an unknown name).
QStringList DesignNames();
QSize DesignSize(const QString& name);

}  // namespace artwork
