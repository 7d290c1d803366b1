// The served page as an app to install and to open without the network:
// its service worker (service-worker.js, which the build writes beside the
// page) keeps the page's files. The one-file page has everything inside it
// already and registers none; nor does a page opened from the disk.
import {viewerCode} from './elements.js';

if (!viewerCode && 'serviceWorker' in navigator && location.protocol !== 'file:' &&
    document.querySelector('link[rel="manifest"]')) {
  navigator.serviceWorker.register('service-worker.js').catch(function (error) {
    console.warn('The page will not work offline: ' + error.message);
  });
}
