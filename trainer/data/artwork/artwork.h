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

// Writes every run-time picture file: the console pictures into <imgDir>/Photo/ and the menu
// highlight pictures into <imgDir>/. Returns false and sets *error on the first failure.
bool writeAll(const QString& imgDir, QString* error);

// File names (without folder) written into <imgDir>/Photo/ and <imgDir>/.
QStringList photoFileNames();
QStringList highlightFileNames();

// A picture stored with a window's definition, by picture name (the texture that Image1 of
// Main_form shows is "main_texture"; see the list in artwork.cpp). Returns a picture of the
// control's size; an unknown name gives a null image. Legends are transparent
// (alpha 0 around the lettering); menu backgrounds are opaque with pure red (255, 0, 0)
// outside the menu panel, for the window's colour key.
QImage design(const QString& name);

// Every name design() knows, and the size of each (an invalid size for an unknown name).
QStringList designNames();
QSize designSize(const QString& name);

}  // namespace artwork
